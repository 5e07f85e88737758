// The built plug-in through the loader, once through its whole life, and
// the loader's refusals.
#include <gtest/gtest.h>

#include "plugin_module.h"
#include "scenario_runner.h"

using namespace tolvern_host;

namespace {

// One module object goes through three failed loads in a row, so a refusal must leave it fit for
// another attempt. Load reports failure through its returned text, and an empty string means
// success.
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
  // The directory passed to Load applies only during the load; a relative path used later in the
  // process must still resolve from the old place.
  EXPECT_EQ(CurrentDirectory(), before);
  ASSERT_TRUE(module.loaded());
  EXPECT_EQ(module.GetSdkVersion(), 200);
  module.Unload();
  EXPECT_FALSE(module.loaded());
}

TEST(PluginSmoke, WholeLifeOnceWithTheMapOpenForAFewFrames) {
  RunOptions options;
  options.pluginPath = PLUGIN_PATH;
  // The variable is tested first because building a std::string from a null pointer is undefined;
  // when it is unset, the working directory option stays empty.
  options.workingDirectory = std::getenv("TOLVERN_SOURCE_DIR") != nullptr ? std::getenv("TOLVERN_SOURCE_DIR") : "";
  options.scenario.frameCount = 3;
  options.scenario.keys = {{0, host_abi::kKeyOpen}};
  options.keepFrames = true;
  RunResult result = RunScenario(options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.sdkVersion, 200);
  // The reference number 7 given to DLLInitPrivate has to come back unchanged.
  EXPECT_EQ(result.initPrivateResult, 7);
  EXPECT_TRUE(result.trappedSlots.empty());
  EXPECT_TRUE(result.guardsIntact);
  EXPECT_EQ(result.leakedObjectLists, 0u);
  // This must be an ASSERT, since front() and back() below are undefined on an empty log.
  ASSERT_FALSE(result.log.empty());
  EXPECT_EQ(result.log.front().Render(), "dll DLLGetSDKVersion() = 200");
  EXPECT_EQ(result.log.back().name, "HostFreeFont");
  // Adds a separate failure for each protocol error, so the test output shows their texts and not
  // just a count.
  for (const std::string& problem : result.protocolErrors) ADD_FAILURE() << problem;
}

}  // namespace

#if !defined(_WIN32)
#include "program_run.h"

namespace {

using host_test::ProgramRun;

// Runs the built tolvern-host with arguments, standard output captured.
ProgramRun RunProgram(const std::string& arguments) {
  // The string goes through a shell, which is what makes the redirection work. Standard error is
  // dropped, so a test sees only what the program writes to standard output.
  return host_test::RunCommand(std::string(PROGRAM_PATH) + " " + arguments + " 2>/dev/null");
}

TEST(Program, ExitStatusTellsWhatWentWrong) {
  // Status 2 stands for a command line that cannot be understood, 3 for a plug-in that cannot be
  // loaded, whether the file is absent or lacks an entry point.
  EXPECT_EQ(RunProgram("--frames x").status, 2);
  EXPECT_EQ(RunProgram("--bogus").status, 2);
  EXPECT_EQ(RunProgram("--plugin /nonexistent/TOLVERN-0.1.1.so").status, 3);
  EXPECT_EQ(RunProgram(std::string("--plugin ") + INCOMPLETE_PLUGIN_PATH).status, 3);
  ProgramRun help = RunProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--contact-sheet FILE"), std::string::npos);
}

TEST(Program, PrintsTheCallLogOfAWholeLife) {
  ProgramRun run =
      RunProgram(std::string("--plugin ") + PLUGIN_PATH + " --frames 2 --key 0:X --print-log --trace /dev/null");
  ASSERT_EQ(run.status, 0);
  // With --trace, the log goes to standard error: nothing on standard output.
  EXPECT_EQ(run.output, "");
  run = RunProgram(std::string("--plugin ") + PLUGIN_PATH + " --frames 2 --key 0:X --print-log");
  ASSERT_EQ(run.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // output begins with these two lines.
  EXPECT_EQ(run.output.rfind("dll DLLGetSDKVersion() = 200\ndll DLLInitPrivate(service-table, 7) = 7\n", 0), 0u)
      << run.output.substr(0, 200);
  // The key given as X on the command line reaches the plug-in as its character code, 88.
  EXPECT_NE(run.output.find("cb MapKeyPress(88)"), std::string::npos);
  EXPECT_NE(run.output.find("svc 9 HostPresentCanvas(canvas#1) = 1 ; frame 1"), std::string::npos);
  EXPECT_NE(run.output.find("dll DLLKill() = 1"), std::string::npos);
}

}  // namespace
#endif
