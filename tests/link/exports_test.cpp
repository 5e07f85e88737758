// The built library exports exactly the five entry points, read from its
// dynamic symbol table as the loader sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "plugin_library.h"

namespace {

std::vector<std::string> DefinedDynamicSymbols(const std::string& path) {
  const std::string command = "nm -D --defined-only '" + path + "'";
  std::vector<std::string> names;
  const tolvern_test::ShellRun run = tolvern_test::RunShell(command);
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "<address> <type> <name>"
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) {
      names.push_back(name);
    }
  }
  EXPECT_EQ(run.status, 0) << command;
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Exports, ExactlyTheFiveEntryPoints) {
  const std::vector<std::string> expected{"DLLGetReferenceNumber", "DLLGetSDKVersion", "DLLInit", "DLLInitPrivate",
                                          "DLLKill"};
  EXPECT_EQ(DefinedDynamicSymbols(tolvern_test::PluginLibraryPath()), expected);
}

}  // namespace
