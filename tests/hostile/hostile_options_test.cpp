// The hostile host as the stand-in's command line and runner see it: the
// options reach the run, contradictions are refused, and a plug-in that
// leaves the environment changed is reported as breaking the host's rules.
#include <filesystem>

#include <gtest/gtest.h>

#include "command_line.h"
#include "scenario_runner.h"

using namespace tolvern_host;

namespace {

// A working directory without data/, whatever folder the test runs in.
std::string EmptyFolder() {
  // The name is fixed, and create_directories accepts a folder that already exists, so repeated
  // runs share it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tolvern-hostile-no-data";
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Takes the line through the batch splitter and then the command-line parser. An empty result
// means success, otherwise it is the error text.
std::string Parse(const std::string& line, ProgramOptions& options) {
  std::vector<std::string> arguments;
  EXPECT_TRUE(SplitBatchLine(line, arguments)) << line;
  return ParseCommandLine(arguments, options);
}

TEST(HostileOptions, ReachTheRunFromABatchLine) {
  ProgramOptions options;
  ASSERT_EQ(Parse("--frames 3 --x87 p24,unmask-all --mxcsr ftz,daz,down --misalign 12 --key 0:X", options), "");
  EXPECT_EQ(options.run.hostile.x87Control, std::uint16_t{0x0040});
  // 0x1F80 with ftz (0x8000), daz (0x0040) and rounding down (0x2000) gives 0xBFC0.
  EXPECT_EQ(options.run.hostile.mxcsr, 0xBFC0u);
  EXPECT_EQ(options.run.hostile.misalignBytes, 12u);
  // An option that is not on the line leaves its setting at the default.
  EXPECT_EQ(options.run.hostile.standardOutput, hostile::StandardOutputMode::Unchanged);
  EXPECT_EQ(options.run.scenario.frameCount, 3);
  ASSERT_EQ(options.run.scenario.keys.size(), 1u);
}

TEST(HostileOptions, AFullPipeGetsAWatchdogUnlessOneIsGiven) {
  ProgramOptions defaulted;
  ASSERT_EQ(Parse("--stdout full-pipe", defaulted), "");
  // A write to a full pipe that nobody reads can block for good, so this mode brings a 10 s limit
  // of its own.
  EXPECT_EQ(defaulted.run.hostile.callTimeoutSeconds, 10.0);
  ProgramOptions given;
  // The limit stands before --stdout here, so the default must not overwrite a value already read.
  ASSERT_EQ(Parse("--call-timeout 3 --stdout full-pipe", given), "");
  EXPECT_EQ(given.run.hostile.callTimeoutSeconds, 3.0);
  ProgramOptions closed;
  ASSERT_EQ(Parse("--stdout closed", closed), "");
  // No limit is added for a closed output, where a write fails at once instead of waiting.
  EXPECT_EQ(closed.run.hostile.callTimeoutSeconds, 0.0);
}

// The first two rows give the same pair in both orders, since the refusal must not depend on which
// option comes first.
TEST(HostileOptions, BadOrContradictoryOptionsAreRefused) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"--stdout closed --trace t.txt", "give either --stdout or --trace, not both"},
      {"--trace t.txt --stdout full-pipe", "give either --stdout or --trace, not both"},
      {"--misalign", "--misalign needs a value"},
      {"--frames 2 --mxcsr", "--mxcsr needs a value"},
      {"--misalign 6", "bad value for --misalign: \"6\" (0, 4, 8 or 12 bytes)"},
      {"--x87 p24,fast", "bad value for --x87: \"p24,fast\" (unknown word \"fast\")"},
  };
  for (const auto& c : cases) {
    ProgramOptions options;
    EXPECT_EQ(Parse(c.line, options), c.error) << c.line;
  }
}

TEST(HostileOptions, UsageDescribesThem) {
  const std::string usage = UsageText();
  for (const char* option :
       {"--x87 WORDS", "--mxcsr WORDS", "--misalign N", "--stdout MODE", "--call-timeout S", "--small-stack KIB"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The exit status of a blocked call has to be in the usage text too, as scripts can tell that
  // case only by its number.
  EXPECT_NE(usage.find("4 when a call did not return"), std::string::npos);
}

TEST(HostileRunner, APluginThatChangesTheEnvironmentBreaksTheHostsRules) {
  RunOptions options;
  options.pluginPath = ENVIRONMENT_BREAKING_PLUGIN_PATH;
  options.workingDirectory = EmptyFolder();
  // With no frames to draw, the expected reports come from load, DLLInit and DLLKill alone.
  options.scenario.frameCount = 0;
  options.hostile.x87Control = 0x007F;  // single precision
  // Both words must differ from what the plug-in sets, or its changes would not show. At load it
  // only adds bit 15, so 0x3F80 becomes 0xBF80.
  options.hostile.mxcsr = 0x3F80;       // round down
  const RunResult result = RunScenario(options);
  // Broken rules are not a run error: they are listed in protocolErrors while error stays empty.
  ASSERT_EQ(result.error, "");
  const std::vector<std::string> expected = {
      "library load returned with MXCSR 0xBF80 (down, ftz); the host called it with 0x3F80 (down)",
      "DLLInit returned with MXCSR 0x1F80 (nearest); the host called it with 0x3F80 (down)",
      "DLLKill returned with x87 control word 0x037F (64-bit precision, nearest); the host called it with 0x007F "
      "(24-bit precision, nearest)",
  };
  // Comparing the whole list also fixes the order and rules out further reports. DLLInit is shown
  // as called with 0x3F80 again, so the change made at load did not last.
  EXPECT_EQ(result.protocolErrors, expected);
}

TEST(HostileRunner, ThePluginLeavesEveryEnvironmentAsItFoundIt) {
  RunOptions options;
  options.pluginPath = PLUGIN_PATH;
  options.workingDirectory = EmptyFolder();
  options.scenario.frameCount = 3;
  options.scenario.keys.push_back(KeyEvent{0, host_abi::kKeyOpen});
  options.scenario.keys.push_back(KeyEvent{2, host_abi::kKeyClose});
  options.scenario.clicks.push_back(ClickEvent{1, 185, 40});
  // With bits 0-5 clear, an inexact x87 result computed in this environment would trap, so the
  // plug-in has to set its own before it calculates.
  options.hostile.x87Control = 0x0B40;  // single precision, round up, every exception unmasked
  options.hostile.mxcsr = 0xBFC0;       // round down, flush-to-zero, denormals-are-zero, all masked
  // Every guarded call also arrives 4 bytes off a 16-byte boundary, so both demands are met in one
  // run.
  options.hostile.misalignBytes = 4;
  const RunResult result = RunScenario(options);
  EXPECT_TRUE(result.ok) << result.error;
  // Comparing with an empty list, rather than testing empty(), prints the offending reports on
  // failure.
  EXPECT_EQ(result.protocolErrors, std::vector<std::string>{});
  EXPECT_EQ(result.framesDrawn, 2);
}

}  // namespace
