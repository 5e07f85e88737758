/*
 * Finds the built library, loads it for a test, and checks the host before unloading it.
 */
#include "plugin_library.h"

#include <cstdlib>

#include "stand_in_test_fixture.h"

namespace tolvern_test {

std::string PluginLibraryPath() {
  // A variable that is set but empty counts as unset, giving the compiled-in path.
  if (const char* dir = std::getenv("TOLVERN_BINARY_DIR"); dir != nullptr && *dir != '\0') {
    return std::string(dir) + "/TOLVERN-0.1.1.so";
  }
  return TOLVERN_PLUGIN_PATH;
}

void PluginLibraryTest::LoadPlugin(const std::string& workingDirectory) {
  ASSERT_EQ(module.Load(PluginLibraryPath(), workingDirectory), "");
}

void PluginLibraryTest::TearDown() {
  tolvern_host::ExpectCleanHost(host);
  module.Unload();
}

}  // namespace tolvern_test
