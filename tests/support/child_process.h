// Child processes of a test that never outlive it: a test process that
// crashes or is killed must not leave a child behind it, writing a file for
// ever or holding ctest's pipes open. POSIX only.
#pragma once

#if !defined(_WIN32)
#include <sys/types.h>

#include <string>

namespace tolvern_test {

// Called first thing in a child that `parent` forked (and again after a
// change of user, which clears it): the system kills the child when its
// parent ends, however it ends, and a child whose parent has already
// ended exits at once.
void DieWithParent(pid_t parent);

struct ShellRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // what the command wrote to standard output
};

// True while the process `pid` runs: false once it has ended, reaped or not.
bool StillRunning(pid_t pid);

// Runs `command` with /bin/sh -c in a child that dies with this process,
// and collects its standard output.
ShellRun RunShell(const std::string& command);

}  // namespace tolvern_test
#endif
