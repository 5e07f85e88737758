#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "output_file.h"
#include "temporary_name.h"

namespace pending_output {
namespace {

// What a signal that would end the program finds. The temporary file's
// name is in a fixed buffer, since a handler may not allocate.
enum : int { kNoTemporary = 0, kTemporaryExists = 1, kOutputInPlace = 2 };
volatile sig_atomic_t g_state = kNoTemporary;
char g_temporaryName[4096];

// Signals that report a fault of the program itself rather than a request
// from outside: they end it as they would, even once the output is in
// place, so that a crash never passes for success.
bool IsFaultSignal(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL ||
         signalNumber == SIGTRAP || signalNumber == SIGSYS || signalNumber == SIGABRT;
}

// Every signal whose default action ends the program and that a handler
// may catch (SIGKILL and SIGSTOP cannot be caught; the default of the
// others is to do nothing or to stop).
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                              SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                              SIGVTALRM, SIGPROF, SIGIO, SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
    signals.push_back(realTime);
  }
  return signals;
}

// The actions the program had before, restored when a signal passes on.
struct sigaction g_previous[NSIG];
sigset_t g_endingSignals;

extern "C" void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const bool fault = IsFaultSignal(signalNumber);
  if (g_state == kTemporaryExists) {
    unlink(g_temporaryName);
    g_state = kNoTemporary;
  } else if (g_state == kOutputInPlace && !fault) {
    // The complete output has its name: the run has done its work.
    _exit(0);
  }
  sigaction(signalNumber, &g_previous[signalNumber], nullptr);
  // A fault the processor raised comes again when the handler returns, now
  // to the earlier action, with its own address; any other signal is sent
  // again, and arrives once this handler has returned.
  if (!(fault && info != nullptr && info->si_code > 0)) {
    raise(signalNumber);
  }
  errno = savedErrno;
}

void InstallHandlersOnce() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  const std::vector<int> signals = EndingSignals();
  sigemptyset(&g_endingSignals);
  for (const int signalNumber : signals) {
    sigaddset(&g_endingSignals, signalNumber);
  }
  for (const int signalNumber : signals) {
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    // One handler at a time: the others wait until it has returned.
    action.sa_mask = g_endingSignals;
    struct sigaction previous {};
    // A signal that was ignored when the program started stays ignored.
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      g_previous[signalNumber] = previous;
      sigaction(signalNumber, &action, nullptr);
    }
  }
}

// Called with the ending signals blocked.
void RemoveOnEndingSignals(const std::string& name) {
  if (name.size() >= sizeof g_temporaryName) {
    return;
  }
  std::memcpy(g_temporaryName, name.c_str(), name.size() + 1);
  g_state = kTemporaryExists;
}


// The longest last part of a name in `folder`, as its file system says.
std::size_t NameMax(const std::string& folder) {
  const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{255};
}

// A write lock over the whole file, which the system drops when the
// process ends however it ends. Where locks are not to be had (some
// network file systems), the file is simply not locked.
void LockWhileRunning(int descriptor) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  fcntl(descriptor, F_SETLK, &lock);
}

// True when the file `path` is a regular file that no process holds a
// lock on and that nobody wrote to for kLeftBehindSeconds.
bool IsLeftBehind(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool unlocked = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                        fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  close(descriptor);
  return unlocked && std::time(nullptr) - status.st_mtime > kLeftBehindSeconds;
}

// Removes the temporary files of `pattern` that killed runs left behind.
void RemoveLeftBehind(const std::string& pattern) {
  const std::string folder = FolderPart(pattern, "/");
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) {
    return;
  }
  std::vector<std::string> leftBehind;
  while (const dirent* entry = readdir(listing)) {
    if (FitsTemporaryPattern(pattern, entry->d_name, "/")) {
      leftBehind.push_back(folder + entry->d_name);
    }
  }
  closedir(listing);
  for (const std::string& path : leftBehind) {
    if (IsLeftBehind(path)) {
      unlink(path.c_str());
    }
  }
}

}  // namespace

void ForgetTemporary() {
  if (g_state == kTemporaryExists) {
    g_state = kNoTemporary;
  }
}

void ForgetOutputInPlace() {
  if (g_state == kOutputInPlace) {
    g_state = kNoTemporary;
  }
}

bool CheckOutputName(const std::string& name, ExistingOutput& existing, std::string& refusal) {
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      existing = {};
      return true;
    }
    refusal = std::strerror(errno);
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    refusal = "it is a symbolic link, which the output would replace by a file";
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    refusal = "it is a folder";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    refusal = "it is not a regular file but a device, a pipe or a socket";
    return false;
  }
  // A file that nobody may write is refused even where the permissions
  // would not stop this process (as for root).
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(name.c_str(), W_OK) != 0) {
    refusal = "it is read-only";
    return false;
  }
  existing.exists = true;
  existing.permissions = static_cast<unsigned>(status.st_mode) & 07777U;
  existing.hasOwner = true;
  existing.owner = static_cast<unsigned>(status.st_uid);
  existing.group = static_cast<unsigned>(status.st_gid);
  return true;
}

bool IsSameFile(std::FILE* file, const std::string& name) {
  struct stat open {};
  struct stat named {};
  return fstat(fileno(file), &open) == 0 && stat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::FILE* CreateTemporaryBeside(const std::string& finalName, const ExistingOutput& existing,
                                 std::string& temporaryName, std::string& reason) {
  // Everything that can throw comes before the file exists: once mkstemp
  // has made it, its name moves into place by a swap, which cannot.
  std::string pattern = TemporaryPattern(finalName, "/", NameMax(FolderPart(finalName, "/")), PATH_MAX);
  RemoveLeftBehind(pattern);
  InstallHandlersOnce();
  // A signal finds the file either not made yet or known to the handler.
  sigset_t previousMask;
  const bool blocked = sigprocmask(SIG_BLOCK, &g_endingSignals, &previousMask) == 0;
  const int descriptor = mkstemp(pattern.data());
  const int createErrno = errno;
  if (descriptor >= 0) {
    RemoveOnEndingSignals(pattern);
  }
  if (blocked) {
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  }
  if (descriptor < 0) {
    reason = std::strerror(createErrno);
    return nullptr;
  }
  temporaryName.swap(pattern);
  LockWhileRunning(descriptor);
  // The file it replaces keeps its owner and group where this process may
  // give them (as root, say): the group alone where only that is allowed,
  // neither where nothing is. Before the permissions, since a change of
  // owner clears the set-user-ID and set-group-ID bits.
  if (existing.exists && existing.hasOwner &&
      fchown(descriptor, static_cast<uid_t>(existing.owner), static_cast<gid_t>(existing.group)) != 0) {
    static_cast<void>(fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(existing.group)));
  }
  // mkstemp makes the file private to its owner; the output gets what a
  // file made by fopen would get, or what the file it replaces had.
  mode_t permissions = 0;
  if (existing.exists) {
    permissions = static_cast<mode_t>(existing.permissions);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    permissions = static_cast<mode_t>(0666 & ~mask);
  }
  std::FILE* file = fchmod(descriptor, permissions) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    // The file goes before the reason is written: that may throw.
    const int error = errno;
    close(descriptor);
    unlink(temporaryName.c_str());
    ForgetTemporary();
    reason = std::strerror(error);
    return nullptr;
  }
  return file;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  // No signal is handled between the rename and the change of state, so a
  // handler finds either the temporary file or the output in place.
  sigset_t previousMask;
  const bool blocked = g_state == kTemporaryExists && sigprocmask(SIG_BLOCK, &g_endingSignals, &previousMask) == 0;
  const bool renamed = std::rename(from.c_str(), to.c_str()) == 0;
  const int renameErrno = errno;
  if (renamed && g_state == kTemporaryExists) {
    g_state = kOutputInPlace;
  }
  if (blocked) {
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  }
  if (renamed) {
    return true;
  }
  reason = std::strerror(renameErrno);
  return false;
}

}  // namespace pending_output
