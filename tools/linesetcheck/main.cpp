// linesetcheck FILE...: checks line-set files as the plug-in's loader reads
// them. See --help.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "check_program.h"
#include "console_pause.h"

// Runs the check to its end before printing, so an exception thrown by it leaves only the failure
// line, none of the gathered output.
int main(int argc, char* argv[]) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    linesetcheck::CheckOutput output;
    const int status = linesetcheck::RunLineSetCheck(arguments, output);
    std::fputs(output.standardOutput.c_str(), stdout);
    // Flushed first so that, where both streams share a terminal, the report precedes the errors.
    std::fflush(stdout);
    std::fputs(output.standardError.c_str(), stderr);
    console::WaitForKeyIfInteractive();
    return status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "linesetcheck: %s\n", failure.what());
  } catch (...) {
    std::fputs("linesetcheck: failed for a reason it cannot name\n", stderr);
  }
  // Reached only from the handlers, as success returns above.
  console::WaitForKeyIfInteractive();
  return linesetcheck::kExitProblems;
}
