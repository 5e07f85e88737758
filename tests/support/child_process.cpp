/*
 * Runs a shell command in a forked child and gathers its output through a pipe, with the child's
 * life tied to its parent's by a kernel signal. The child arms that signal before it becomes the
 * shell, and the setting outlasts execl; the parent drains the pipe to its end and only then
 * reaps.
 */
#include "child_process.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace tolvern_test {

void DieWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the setting was made.
  if (getppid() != parent) {
    _exit(125);
  }
}

bool StillRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) {
    return false;
  }
  // "pid (name) state ...": the name may hold spaces and parentheses.
  const std::size_t close = text.rfind(')');
  // The state stands two past the last parenthesis: in "7 (a) b) S 1" that is index 9. Z and X
  // mark a process that has ended.
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  int ends[2];
  if (pipe(ends) != 0) {
    return run;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    DieWithParent(parent);
    close(ends[0]);
    if (dup2(ends[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    close(ends[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this write end, read would never report end of file.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return run;
  }
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(ends[0], buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tolvern_test
#endif
