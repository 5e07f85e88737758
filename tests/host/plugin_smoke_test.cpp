// The built plug-in through the loader, once through its whole life, and
// the loader's refusals.
#include <gtest/gtest.h>

#include "plugin_module.h"
#include "scenario_runner.h"

using namespace tolvern_host;

namespace {

TEST(PluginModule, RefusesAMissingLibraryAndAMissingEntryPoint) {
  PluginModule module;
  std::string error = module.Load("/nonexistent/TOLVERN-0.1.1.so");
  EXPECT_NE(error.find("cannot load /nonexistent/TOLVERN-0.1.1.so"), std::string::npos) << error;
  EXPECT_FALSE(module.loaded());
  error = module.Load(INCOMPLETE_PLUGIN_PATH);
  EXPECT_NE(error.find("missing entry point DLLInit in"), std::string::npos) << error;
  EXPECT_FALSE(module.loaded());
  error = module.Load(PLUGIN_PATH, "/nonexistent-directory");
  EXPECT_NE(error.find("cannot change to directory /nonexistent-directory"), std::string::npos) << error;
}

TEST(PluginModule, LoadsTheBuiltPluginAndRestoresTheDirectory) {
  std::string before = CurrentDirectory();
  PluginModule module;
  ASSERT_EQ(module.Load(PLUGIN_PATH, "/"), "");
  EXPECT_EQ(CurrentDirectory(), before);
  ASSERT_TRUE(module.loaded());
  EXPECT_EQ(module.GetSdkVersion(), 200);
  module.Unload();
  EXPECT_FALSE(module.loaded());
}

TEST(PluginSmoke, WholeLifeOnceWithTheMapOpenForAFewFrames) {
  RunOptions options;
  options.pluginPath = PLUGIN_PATH;
  options.workingDirectory = std::getenv("TOLVERN_SOURCE_DIR") != nullptr ? std::getenv("TOLVERN_SOURCE_DIR") : "";
  options.scenario.frameCount = 3;
  options.scenario.keys = {{0, host_abi::kKeyOpen}};
  options.keepFrames = true;
  RunResult result = RunScenario(options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.sdkVersion, 200);
  EXPECT_EQ(result.initPrivateResult, 7);
  EXPECT_TRUE(result.trappedSlots.empty());
  EXPECT_TRUE(result.guardsIntact);
  EXPECT_EQ(result.leakedObjectLists, 0u);
  ASSERT_FALSE(result.log.empty());
  EXPECT_EQ(result.log.front().Render(), "dll DLLGetSDKVersion() = 200");
  EXPECT_EQ(result.log.back().name, "HostFreeFont");
  for (const std::string& problem : result.protocolErrors) ADD_FAILURE() << problem;
}

}  // namespace
