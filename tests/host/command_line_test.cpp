/*
 * Feeds argument lists to the command-line parser and checks the options it fills in or the error
 * it returns: an empty string means success, and other text tells what was refused. Key codes and
 * the splitting of batch lines into arguments are tested through their own functions, which report
 * success as a bool and write to an output parameter.
 */
#include <gtest/gtest.h>

#include "command_line.h"

using namespace tolvern_host;

namespace {

TEST(CommandLine, OptionsFillTheScenario) {
  ProgramOptions options;
  ASSERT_EQ(ParseCommandLine({"--plugin", "p.so",      "--workdir",      "w",        "--route",     "1,2;3,4",
                              "--speed",  "250",       "--traffic",      "6",        "--frames",    "300",
                              "--fps",    "25",        "--key",          "0:X",      "--key",       "10:68",
                              "--click",  "50:185,40", "--out",          "o",        "--raw",       "--print-log",
                              "--trace",  "/dev/null", "--sheet-frames", "0,50,100", "--reference", "-3"},
                             options),
            "");
  const Scenario& s = options.run.scenario;
  EXPECT_EQ(options.run.pluginPath, "p.so");
  EXPECT_EQ(options.run.workingDirectory, "w");
  // Semicolons separate the points of a route and a comma the latitude from the longitude, so
  // 1,2;3,4 is two points.
  ASSERT_EQ(s.route.size(), 2u);
  EXPECT_EQ(s.route[1].latitude, 3.0);
  EXPECT_EQ(s.speedKnots, 250.0);
  EXPECT_EQ(s.traffic.size(), 6u);
  EXPECT_EQ(s.frameCount, 300);
  EXPECT_EQ(s.framesPerSecond, 25.0);
  ASSERT_EQ(s.keys.size(), 2u);
  // X stands for its character code 88, while 68 is taken as the number itself.
  EXPECT_EQ(s.keys[0].keyCode, 88);
  EXPECT_EQ(s.keys[1].frame, 10);
  EXPECT_EQ(s.keys[1].keyCode, 68);
  ASSERT_EQ(s.clicks.size(), 1u);
  EXPECT_EQ(s.clicks[0].frame, 50);
  EXPECT_EQ(s.clicks[0].x, 185);
  EXPECT_EQ(s.clicks[0].y, 40);
  EXPECT_EQ(s.outputFolder, "o");
  EXPECT_TRUE(options.run.writeRaw);
  EXPECT_TRUE(options.printLog);
  EXPECT_EQ(options.traceFile, "/dev/null");
  EXPECT_EQ(options.run.sheetFrames, (std::vector<std::int32_t>{0, 50, 100}));
  // The text -3 begins with a dash but is still taken as the value of --reference.
  EXPECT_EQ(options.run.referenceNumber, -3);
}

TEST(CommandLine, BadOptionsAreNamed) {
  struct Case {
    std::vector<std::string> arguments;
    // A part of the expected message. An accepted command line gives an empty error, which
    // contains none of these texts, so it fails the case as well.
    const char* mentions;
  };
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "12x"}, "\"12x\""},
      {{"--fps", "0"}, "--fps"},
      {{"--key", "X"}, "FRAME:CODE"},
      {{"--key", "0:XY"}, "--key"},
      {{"--click", "5:1"}, "FRAME:X,Y"},
      {{"--position", "95,0"}, "--position"},
      {{"--route", "1,2;3,4"}, "--speed"},
      {{"--position", "1,2", "--route", "1,2"}, "not both"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--traffic", "100000"}, "--traffic"},
      // Lower case is refused with the upper-case spelling and the number.
      {{"--key", "0:x"}, "a host gives upper-case key codes: 0:X, or the number 120"},
      {{"--key", "12:d"}, "12:D, or the number 100"},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    std::string error = ParseCommandLine(c.arguments, options);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.arguments[0] << ": " << error;
  }
}

TEST(CommandLine, KeyCodes) {
  std::int32_t code = 0;
  EXPECT_TRUE(ParseKeyCode("X", code));
  EXPECT_EQ(code, 88);
  // A host gives the upper-case code for a letter key: "d" would never come.
  EXPECT_FALSE(ParseKeyCode("d", code));
  // 100 is the character code of d: refused as a letter, it can still be given as a number.
  EXPECT_TRUE(ParseKeyCode("100", code));
  EXPECT_EQ(code, 100);
  EXPECT_TRUE(ParseKeyCode("#", code));
  EXPECT_EQ(code, 35);
  EXPECT_TRUE(ParseKeyCode("7", code));  // a digit is a number, not the character
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(ParseKeyCode("-2", code));
  EXPECT_EQ(code, -2);
  EXPECT_FALSE(ParseKeyCode("", code));
  EXPECT_FALSE(ParseKeyCode(" ", code));
}

TEST(CommandLine, TimeLapseEscortsAndBatch) {
  ProgramOptions options;
  ASSERT_EQ(ParseCommandLine({"--traffic", "3", "--escort", "2", "--every", "90", "--batch", "b.txt"}, options), "");
  EXPECT_EQ(options.run.outputEvery, 90);
  EXPECT_EQ(options.batchFile, "b.txt");
  const std::vector<TrafficSpec>& traffic = options.run.scenario.traffic;
  // The 3 ordinary entries come first and the 2 escorts after them, at indexes 3 and 4.
  ASSERT_EQ(traffic.size(), 5u);
  EXPECT_FALSE(traffic[2].escort);
  EXPECT_TRUE(traffic[3].escort);
  EXPECT_TRUE(traffic[4].escort);
  ProgramOptions bad;
  EXPECT_NE(ParseCommandLine({"--every", "0"}, bad), "");
  EXPECT_NE(ParseCommandLine({"--escort", "-1"}, bad), "");
}

TEST(CommandLine, BatchLinesSplitAtBlanksWithQuotedArguments) {
  struct Case {
    const char* what;
    const char* line;
    bool ok;
    std::vector<std::string> arguments;
  };
  // A quote switches quoting on or off without ending the word, so a"b c"d is one argument. An
  // empty pair of quotes still makes an argument, while blanks alone make none.
  const Case cases[] = {
      {"words at spaces and tabs", "--frames 3\t--key  0:X", true, {"--frames", "3", "--key", "0:X"}},
      {"a quoted route with a space in it",
       "--route \"1,2; 3,4\" --speed 5",
       true,
       {"--route", "1,2; 3,4", "--speed", "5"}},
      {"quotes inside a word join it", "--out a\"b c\"d", true, {"--out", "ab cd"}},
      {"an empty quoted argument", "--trace \"\"", true, {"--trace", ""}},
      {"a CRLF line end", "--frames 1\r", true, {"--frames", "1"}},
      {"a blank line", "   \t ", true, {}},
      {"an unclosed quote", "--route \"1,2", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    EXPECT_EQ(SplitBatchLine(c.line, arguments), c.ok) << c.what;
    // For a refused line only the return value counts; what was gathered before the refusal is not
    // compared.
    if (c.ok) {
      EXPECT_EQ(arguments, c.arguments) << c.what;
    }
  }
}

}  // namespace

namespace {

TEST(CommandLine, VersionNamesTheProgramAndThePlugin) {
  ProgramOptions options;
  ASSERT_EQ(ParseCommandLine({"--version"}, options), "");
  EXPECT_TRUE(options.version);
  // Spelled out in full, so this text has to change together with the program's version.
  EXPECT_EQ(std::string(VersionText()), "tolvern-host 0.1.1 (plug-in TOLVERN-0.1.1)\n");
  EXPECT_NE(std::string(UsageText()).find("--version"), std::string::npos);
}

}  // namespace
