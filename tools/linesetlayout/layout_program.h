// The linesetlayout command: options, the layout of one converter output
// into a line-set file, its report, and the default world resolution.
#pragma once

#include <string>
#include <vector>

namespace linesetlayout {

constexpr int kLayoutDone = 0;
constexpr int kLayoutFailed = 1;  // unreadable input, a budget no layout meets, a file not written
constexpr int kLayoutUsage = 2;   // bad options

struct LayoutOutput {
  std::string standardOutput;
  std::string standardError;
};

// Runs the command on `arguments` (without the program name). Files are
// written as it goes; what goes to the standard streams is gathered in
// `output`.
int RunLineSetLayout(const std::vector<std::string>& arguments, LayoutOutput& output);

}  // namespace linesetlayout
