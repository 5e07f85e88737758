/*
 * Starts a program in a child process, waits for it with a time limit and hands back its exit
 * code, ending signal and captured output. The public run functions share one path: Start forks
 * and redirects, Finish polls, kills on timeout and reads the two capture files. What differs is
 * standard input (null device, silent pipe or pseudo-terminal) and what happens between the two
 * steps, such as a signal or a typed reply. The capture directory must outlive Finish, so each run
 * function keeps it as a local. A child may be reaped only once, because Finish throws when
 * waitpid fails.
 */
#include "run_program.h"

#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Plain data with no destructor: the child is not reaped when this goes, and the paths are valid
// only while the capture directory exists.
struct Child {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
};

// Starts `program` with standard input from `inputPath` (or the already
// open descriptor `inputFd` when that is not -1), and output captured in
// files of `captures`.
Child Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDirectory,
            const ScratchDirectory& captures, const char* inputPath, int inputFd, bool unprivileged) {
  Child child;
  child.outPath = captures / "stdout";
  child.errPath = captures / "stderr";
  std::vector<std::string> argvStorage{program};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStorage) {
    // These pointers lead into argvStorage, which must not grow or change from here until execv.
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  // Taken before the fork, because a child that asked for its parent later could get another
  // process if this one had already died.
  const pid_t parent = getpid();
  child.pid = fork();
  if (child.pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child.pid == 0) {
    tolvern_test::DieWithParent(parent);
    // The files are opened before chdir and before the change of user, so the new user needs no
    // access to the capture directory. O_NOCTTY keeps a terminal opened here from becoming the
    // child's controlling terminal.
    const int in = inputFd >= 0 ? inputFd : open(inputPath, O_RDWR | O_NOCTTY);
    const int out = open(child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(workingDirectory.c_str()) != 0) {
      // _exit skips the exit handlers and stdio buffers copied from the parent, which would
      // otherwise run or be flushed twice. The caller sees 127 both for a failed setup and for a
      // failed execv.
      _exit(127);
    }
    if (unprivileged && geteuid() == 0) {
      // The group goes first: once the user id is no longer root, the process may not change its
      // group. A failure ends with 126, so the program never runs with root's rights by mistake.
      if (setgid(65534) != 0 || setuid(65534) != 0) {
        _exit(126);
      }
      // Linux clears a parent-death signal when the process changes its user id, hence the second
      // call.
      tolvern_test::DieWithParent(parent);
    }
    // Runs after chdir, so a relative program path is resolved against the working directory.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

// Waits for the child at most `timeoutSeconds`, killing it after that.
ProgramResult Finish(const Child& child, int timeoutSeconds) {
  int status = 0;
  bool exited = false;
  // One tick is a sleep of 10 ms, so 60 seconds are 6000 ticks, plus the time the polls take. With
  // a timeout of 0 the loop is skipped and the child is killed at once.
  for (int tick = 0; tick < timeoutSeconds * 100; ++tick) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      exited = true;
      break;
    }
    if (done < 0) {
      throw std::runtime_error("waitpid failed");
    }
    usleep(10000);
  }
  if (!exited) {
    kill(child.pid, SIGKILL);
    // Blocks until the killed child is reaped, so it can write nothing more when the captures are
    // read.
    waitpid(child.pid, &status, 0);
  }
  ProgramResult result;
  // Exit with 3 gives 3 and signal 0; death by SIGTERM gives -1 and 15; a timeout gives -1 and 0,
  // so the SIGKILL sent here is not reported as the program's own end.
  result.exitCode = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.endingSignal = exited && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.standardOutput = ReadWholeFile(child.outPath);
  result.standardError = ReadWholeFile(child.errPath);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, bool unprivileged) {
  // The captures live outside the working directory, so that they never
  // show among the files the program left there.
  const ScratchDirectory captures;
  const Child child = Start(program, arguments, workingDirectory, captures, "/dev/null", -1, unprivileged);
  return Finish(child, 60);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, const RunOptions& options) {
  const ScratchDirectory captures;
  if (options.input == StandardInput::nullDevice) {
    return Finish(Start(program, arguments, workingDirectory, captures, "/dev/null", -1, false),
                  options.timeoutSeconds);
  }
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The null path is never opened, because Start prefers a descriptor that is not negative.
  const Child child = Start(program, arguments, workingDirectory, captures, nullptr, pipeEnds[0], false);
  close(pipeEnds[0]);
  // The write end stays open until the program is done.
  ProgramResult result = Finish(child, options.timeoutSeconds);
  close(pipeEnds[1]);
  return result;
}

ProgramResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingDirectory, const std::function<bool()>& ready,
                                  int signalNumber, bool& signalled) {
  const ScratchDirectory captures;
  const Child child = Start(program, arguments, workingDirectory, captures, "/dev/null", -1, false);
  signalled = false;
  // Waits about 60 seconds for readiness. If that never comes, no signal is sent, signalled stays
  // false and Finish allows another 60 seconds.
  for (int tick = 0; tick < 6000; ++tick) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) != 0) {
      // Ended before it was ready: collect what it left.
      ProgramResult result;
      // The result is built here because the child is already reaped: another waitpid in Finish
      // would fail and throw.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      result.endingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      result.standardOutput = ReadWholeFile(child.outPath);
      result.standardError = ReadWholeFile(child.errPath);
      return result;
    }
    if (ready()) {
      signalled = kill(child.pid, signalNumber) == 0;
      break;
    }
    usleep(10000);
  }
  return Finish(child, 60);
}

// Lets a caller find out beforehand, since RunAtPrompt throws when no pseudo-terminal can be
// opened.
bool TerminalsAvailable() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    return false;
  }
  close(master);
  return true;
}

namespace {

// Runs `program` on a pseudo-terminal until its standard error ends with
// `prompt`, then lets `answer` act on the child (through the terminal's
// master side or the process id) and collects the result.
ProgramResult RunAtPrompt(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, const std::string& prompt,
                          const std::function<void(int master, pid_t child)>& answer, bool& stillWaitingAtPrompt) {
  const ScratchDirectory captures;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // Copied into a string because ptsname may return a static buffer that a later call overwrites.
  const std::string terminal = ptsname(master);
  const Child child = Start(program, arguments, workingDirectory, captures, terminal.c_str(), -1, false);
  stillWaitingAtPrompt = false;
  // Gives the prompt about 20 seconds. After that the answer is still delivered, with
  // stillWaitingAtPrompt left false.
  for (int tick = 0; tick < 2000; ++tick) {
    // The child may not have created its capture yet.
    const std::string error = FileExists(child.errPath) ? ReadWholeFile(child.errPath) : std::string();
    // The size test must come first, as the subtraction would wrap around on shorter output. With
    // 10 bytes of output and a prompt of 4, the comparison starts at byte 6.
    if (error.size() >= prompt.size() && error.compare(error.size() - prompt.size(), prompt.size(), prompt) == 0) {
      int status = 0;
      stillWaitingAtPrompt = waitpid(child.pid, &status, WNOHANG) == 0;
      break;
    }
    usleep(10000);
  }
  answer(master, child.pid);
  ProgramResult result = Finish(child, 60);
  // Closed only after Finish, because closing the master hangs up the terminal the child reads
  // from.
  close(master);
  return result;
}

}  // namespace

ProgramResult RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& workingDirectory, const std::string& prompt,
                                   const std::string& reply, bool& stillWaitingAtPrompt) {
  return RunAtPrompt(
      program, arguments, workingDirectory, prompt,
      [&reply](int master, pid_t) {
        // A short write counts as a failure, as the program would otherwise wait for the rest of
        // the reply.
        if (write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) {
          throw std::runtime_error("cannot write to the pseudo-terminal");
        }
      },
      stillWaitingAtPrompt);
}

ProgramResult RunProgramOnTerminalAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& workingDirectory, const std::string& prompt,
                                            int signalNumber, bool& stillWaitingAtPrompt) {
  return RunAtPrompt(
      program, arguments, workingDirectory, prompt,
      [signalNumber](int, pid_t child) {
        if (kill(child, signalNumber) != 0) {
          throw std::runtime_error("cannot signal the program");
        }
      },
      stillWaitingAtPrompt);
}

std::string ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw std::runtime_error("cannot read " + path);
  }
  std::string bytes;
  char block[65536];
  std::size_t got = 0;
  // Appends as many bytes as each read gave: 70000 bytes arrive as 65536 and then 4464.
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.append(block, got);
  }
  std::fclose(file);
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write " + path);
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Buffered bytes may
  // reach the file only at that point, so its failure counts too.
  if (std::fclose(file) != 0 || !written) {
    throw std::runtime_error("cannot write " + path);
  }
}

bool FileExists(const std::string& path) {
  // With an error code passed in, exists reports a failed lookup as false instead of throwing.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::string ConverterPath() { return LINESETCONV_PROGRAM; }
