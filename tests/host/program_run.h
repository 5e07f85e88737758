// Runs a shell command line (the built tolvern-host, with its redirections)
// and captures what it writes to the pipe: the one way the host tests start
// the program. The command dies with the test process. POSIX only.
#pragma once

#if !defined(_WIN32)
#include <string>

#include "child_process.h"

namespace host_test {

struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // what reached the pipe
};

inline ProgramRun RunCommand(const std::string& command) {
  const tolvern_test::ShellRun run = tolvern_test::RunShell(command);
  return ProgramRun{run.status, run.output};
}

}  // namespace host_test
#endif
