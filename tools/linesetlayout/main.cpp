// linesetlayout: lays out converter output as a line-set file in the chunk
// layout the rebuild's cost model chooses. See --help.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console_pause.h"
#include "layout_program.h"

int main(int argc, char* argv[]) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    linesetlayout::LayoutOutput output;
    const int status = linesetlayout::RunLineSetLayout(arguments, output);
    std::fputs(output.standardOutput.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(output.standardError.c_str(), stderr);
    console::WaitForKeyIfInteractive();
    return status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "linesetlayout: %s\n", failure.what());
  } catch (...) {
    std::fputs("linesetlayout: failed for a reason it cannot name\n", stderr);
  }
  console::WaitForKeyIfInteractive();
  return linesetlayout::kLayoutFailed;
}
