// Runs a shell command line (the built tolvern-host, with its redirections)
// and captures what it writes to the pipe: the one way the host tests start
// the program. POSIX only.
#pragma once

#if !defined(_WIN32)
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace host_test {

struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // what reached the pipe
};

inline ProgramRun RunCommand(const std::string& command) {
  ProgramRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace host_test
#endif
