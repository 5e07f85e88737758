// The built plug-in library, loaded as the host loads it, next to a host
// stand-in whose service table it can be linked to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host_stand_in.h"
#include "plugin_module.h"

namespace tolvern_test {

// The library next to the build's other outputs: from TOLVERN_BINARY_DIR
// when the test runner sets it, else the path the build compiled in.
std::string PluginLibraryPath();

// Each test gets a freshly loaded library (its static state as at load) and
// a fresh stand-in, and ends with the check that the host saw nothing a
// real host would object to.
class PluginLibraryTest : public ::testing::Test {
 protected:
  // `workingDirectory` is where the library looks for data/.
  void LoadPlugin(const std::string& workingDirectory = {});
  void SetUp() override { LoadPlugin(); }
  void TearDown() override;

  const tolvern_host::EntryPoints& entry() const { return module.entryPoints(); }
  void Link(std::int32_t referenceNumber = 7) { host.CallInitPrivate(entry().initPrivate, referenceNumber); }
  void Init(std::uint32_t value = 0) { host.CallInit(entry().init, value); }

  tolvern_host::HostStandIn host;
  tolvern_host::PluginModule module;
};

}  // namespace tolvern_test
