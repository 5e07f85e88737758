// linesetmerge: merges a pilot's own lines into a line-set file of the map
// in place, or undoes the merges. See --help.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console_pause.h"
#include "merge_program.h"

int main(int argc, char* argv[]) {
  int status = linesetmerge::kMergeNothingChanged;
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    linesetmerge::MergeOutput output;
    status = linesetmerge::RunLineSetMerge(arguments, output);
    std::fputs(output.standardOutput.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(output.standardError.c_str(), stderr);
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetmerge: %s\n", failure.what());
  } catch (...) {
    std::fflush(stdout);
    std::fputs("linesetmerge: failed for a reason it cannot name\n", stderr);
  }
  std::fflush(stderr);
  // Dragged onto or double-clicked, the window stays until it is read.
  console::WaitForKeyIfInteractive();
  return status;
}
