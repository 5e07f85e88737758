// The built plug-in library, loaded as the host loads it, next to a host
// stand-in whose service table it can be linked to.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host_stand_in.h"
#include "plugin_module.h"

// The library next to the build's other outputs: from TOLVERN_BINARY_DIR
// when the test runner sets it, else the path the build compiled in.
inline std::string PluginLibraryPath() {
  if (const char* dir = std::getenv("TOLVERN_BINARY_DIR"); dir != nullptr && *dir != '\0') {
    return std::string(dir) + "/TOLVERN-0.1.1.so";
  }
  return TOLVERN_PLUGIN_PATH;
}

// Each test gets a freshly loaded library (its static state as at load) and
// a fresh stand-in. `workingDirectory` is where the library looks for data/.
class PluginLibraryTest : public ::testing::Test {
 protected:
  void LoadPlugin(const std::string& workingDirectory = {}) {
    ASSERT_EQ(module.Load(PluginLibraryPath(), workingDirectory), "");
  }
  void SetUp() override { LoadPlugin(); }
  void TearDown() override { module.Unload(); }

  const tolvern_host::EntryPoints& entry() const { return module.entryPoints(); }
  void Link(std::int32_t referenceNumber = 7) { host.callInitPrivate(entry().initPrivate, referenceNumber); }
  void Init(std::uint32_t value = 0) { host.callInit(entry().init, value); }

  tolvern_host::HostStandIn host;
  tolvern_host::PluginModule module;
};
