// Every console tool waits for a key when its console is its own, never
// when it runs from a script, and ends with a line saying what it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_pause.h"
#include "run_program.h"

namespace {

using console::ConsoleFacts;
using console::ShouldWaitForKey;

// The first fact is whether input comes from a terminal, the second how many processes share the
// console. Without a terminal the count has no effect; with one, a count of 1 or an untold 0 means
// waiting, and 2 or more means somebody else's console.
TEST(PauseDecisionTest, WaitsOnlyOnAConsoleOfItsOwn) {
  const struct {
    const char* what;
    ConsoleFacts facts;
    bool waits;
  } cases[] = {
      {"double-clicked: a console for this process alone", {true, 1}, true},
      {"started from a Command Prompt, which shares the console", {true, 2}, false},
      {"started by a script run from a Command Prompt", {true, 3}, false},
      {"a terminal whose sharers the platform does not tell", {true, 0}, true},
      {"input from a pipe or a file", {false, 0}, false},
      {"input from a pipe, on a console of its own", {false, 1}, false},
      {"input from a pipe, from a Command Prompt", {false, 2}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldWaitForKey(c.facts), c.waits) << c.what;
  }
}

// One run per tool, used by both the script and the terminal tests. `lastLine` is matched as the
// beginning of the last line, so it may stop before a part that varies between runs, as the
// rebuild time of linesetlayout does.
struct Tool {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
  // The text the run must end with, before any prompt, and the stream.
  std::string lastLine;
  bool onStandardError;
};

// The same closed outline in the three forms the tools read: three points, the last equal to the
// first. In the two forms below, the line before the points holds the smallest x and y, the
// largest x and y and the point count.
constexpr const char kPoints[] = "# island\n-5.2;50.1\n-5.0;50.4\n-5.2;50.1\n";
constexpr const char kConverted[] =
    "1\n0 -5.200000 50.100000 -5.000000 50.400000 3\n-5.200000 50.100000\n-5.000000 50.400000\n"
    "-5.200000 50.100000\n";
constexpr const char kLineSet[] =
    "1 1 30\n0 -5.2 50.1 -5.0 50.4 3\n-5.2 50.1\n-5.0 50.4\n-5.2 50.1\n";

std::vector<Tool> Tools() {
  return {
      {"linesetconv", ConverterPath(), {"points.txt"}, "linesetconv: wrote points.txt.txt: 1 polyline, 3 points\n", true},
      {"linesetcheck", LINESETCHECK_PROGRAM, {"set.dat"}, "set.dat: 0 errors, 0 warnings\n", false},
      {"linesetlayout",
       LINESETLAYOUT_PROGRAM,
       {"--threshold", "30", "--frame-budget", "4", "converted.txt", "laid-out.dat"},
       "linesetlayout: wrote laid-out.dat: 1 polyline in 1 chunk, threshold 30, slowest rebuild step about ",
       true},
  };
}

// Writes the inputs of all the tools, whichever one is about to run. The names must match the
// arguments in Tools().
void WriteInputs(const ScratchDirectory& dir) {
  WriteWholeFile(dir / "points.txt", kPoints);
  WriteWholeFile(dir / "converted.txt", kConverted);
  WriteWholeFile(dir / "set.dat", kLineSet);
}

// The last line of `text`, line end included.
std::string LastLine(const std::string& text) {
  // The search starts at the character before the last, so that a final line end is not taken for
  // the start of an empty line: "a\nb\n" gives "b\n". Texts of fewer than two characters skip it,
  // since size() - 2 would wrap around, and are returned whole.
  const std::size_t end = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string::npos;
  return end == std::string::npos ? text : text.substr(end + 1);
}

TEST(ConsoleToolTest, FromAScriptNeverWaitsAndEndsSayingWhatItDid) {
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    const ScratchDirectory dir;
    WriteInputs(dir);
    RunOptions options;
    // The pipe supplies no input, so a tool that asked for a key would hang until the 20 seconds
    // are over and then fail the exit code check.
    options.input = StandardInput::silentPipe;
    options.timeoutSeconds = 20;
    const ProgramResult result = RunProgram(tool.program, tool.arguments, dir.Path(), options);
    EXPECT_EQ(result.exitCode, 0) << "killed after waiting for input\n" << result.standardError;
    const std::string& stream = tool.onStandardError ? result.standardError : result.standardOutput;
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(LastLine(stream).rfind(tool.lastLine, 0), 0U) << stream;
    // A tool that reports on standard error can be checked only for the absence of the prompt
    // there; one that reports on standard output must leave standard error empty.
    if (tool.onStandardError) {
      EXPECT_EQ(result.standardError.find("Press"), std::string::npos);
    } else {
      EXPECT_EQ(result.standardError, "");
    }
  }
}

TEST(ConsoleToolTest, OnATerminalWaitsForALineAfterSayingWhatItDid) {
  if (!TerminalsAvailable()) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const std::string prompt = "Press Enter to continue . . .";
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    const ScratchDirectory dir;
    WriteInputs(dir);
    bool stillWaiting = false;
    const ProgramResult result =
        RunProgramOnTerminal(tool.program, tool.arguments, dir.Path(), prompt, "\n", stillWaiting);
    EXPECT_TRUE(stillWaiting) << "ended without waiting\n" << result.standardError;
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // Stops the test when the text is shorter than the prompt, as the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(result.standardError.size(), prompt.size());
    EXPECT_EQ(result.standardError.substr(result.standardError.size() - prompt.size()), prompt);
    // The prompt is expected on standard error even when the report goes to standard output. It is
    // cut off here so that LastLine finds the report and not the prompt.
    const std::string before = result.standardError.substr(0, result.standardError.size() - prompt.size());
    const std::string& stream = tool.onStandardError ? before : result.standardOutput;
    EXPECT_EQ(LastLine(stream).rfind(tool.lastLine, 0), 0U) << stream;
  }
}

// A run that fails waits on a terminal too, so that its message can be read.
TEST(ConsoleToolTest, OnATerminalWaitsAfterAFailure) {
  if (!TerminalsAvailable()) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const std::string prompt = "Press Enter to continue . . .";
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    const ScratchDirectory dir;
    // WriteInputs is left out on purpose: the directory has none of the files named in the
    // arguments, which is what makes each tool fail.
    bool stillWaiting = false;
    const ProgramResult result =
        RunProgramOnTerminal(tool.program, tool.arguments, dir.Path(), prompt, "\n", stillWaiting);
    EXPECT_TRUE(stillWaiting) << "ended without waiting\n" << result.standardError;
    EXPECT_NE(result.exitCode, 0);
  }
}

}  // namespace
