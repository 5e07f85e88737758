// The checker on what a pilot's own lines look like on the map: a polyline
// drawn across 180 degrees, the converter's own output with its one-field
// set header, empty lines wherever they stand, and a message that repeats on
// many lines. Each fixture is a whole file with every problem it must draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixtures.h"
#include "check_program.h"
#include "line_set_check.h"

namespace linesetcheck {

namespace {

constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

struct Reported {
  std::size_t line;
  Severity severity;
  std::string fragment;
  std::size_t lines = 1;  // the lines carrying it
  std::size_t lastLine = 0;
};

struct Fixture {
  const char* what;
  std::string text;
  std::vector<Reported> reported;  // every problem, in order
};

// An island of the Fiji group drawn across 180 degrees as linesetconv writes
// it: its first line holds the polyline count alone.
const char kIslandAcross180[] =
    "1\n"
    "0 -179.900000 -16.600000 179.900000 -16.400000 5\n"
    "179.900000 -16.400000\n"
    "-179.900000 -16.400000\n"
    "-179.900000 -16.600000\n"
    "179.900000 -16.600000\n"
    "179.900000 -16.400000\n";

// `count` polylines, one chunk, threshold 30, each a short edge whose header
// line ends in `headerTail`.
std::string ShortEdges(int count, const std::string& headerTail) {
  std::string text = std::to_string(count) + " 1 30\n";
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i) + " 1.0 1.0 2.0 2.0 2" + headerTail + "\n1.0 1.0\n2.0 2.0\n";
  }
  return text;
}

std::vector<Fixture> Fixtures() {
  return {
      {"an island across 180 as the converter writes it",
       kIslandAcross180,
       {{1, W,
         "the set header holds the polyline count alone, as linesetconv writes it: the loader takes one chunk "
         "and a redraw threshold of 0"},
        {2, E,
         "polyline 1 crosses 180 degrees of longitude the long way round: the edge to line 4 spans 359.8 degrees "
         "(2 such edges), so the map draws a line across the map from it, never a coast"}}},
      {"the island cut at 180 into two parts within -180..180",
       "2 1 30\n"
       "0 179.9 -16.6 180.0 -16.4 5\n179.9 -16.4\n180.0 -16.4\n180.0 -16.6\n179.9 -16.6\n179.9 -16.4\n"
       "1 -180.0 -16.6 -179.9 -16.4 4\n-180.0 -16.4\n-179.9 -16.4\n-179.9 -16.6\n-180.0 -16.6\n",
       {}},
      {"one edge of exactly half the globe", "1 1 30\n0 -90.0 10.0 90.0 10.0 2\n-90.0 10.0\n90.0 10.0\n", {}},
      {"one edge of a little more than half the globe",
       "1 1 30\n0 -90.0 10.0 90.5 10.0 2\n-90.0 10.0\n90.5 10.0\n",
       {{2, E, "the edge to line 4 spans 180.5 degrees, so the map draws a line across the map"}}},
      {"a polyline of short edges over more than half the globe",
       "1 1 30\n0 -100.0 60.0 100.0 60.0 3\n-100.0 60.0\n0.0 60.0\n100.0 60.0\n",
       {{2, W, "polyline 1 spreads over 200 degrees of longitude: views all along its latitudes meet its box"}}},
      {"the set header is an empty line",
       "\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n",
       {{1, E, "an empty line where the set header belongs"}, {2, E, "text after the last of the 0 polylines"}}},
      {"an empty line of spaces where a polyline header belongs",
       "2 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n   \r\n",
       {{5, E, "an empty line where the header of polyline 2 belongs"}}},
      {"an empty line among the points",
       "1 1 30\n0 1.0 1.0 2.0 2.0 3\n1.0 1.0\n\n2.0 2.0\n",
       {{4, E, "an empty line where point 2 of polyline 1 belongs: the loader reads it as (0, 0)"}}},
      {"empty lines after the last polyline",
       std::string(kTwoPolylines) + "\n\n",
       {{9, W, "an empty line after the last of the 2 polylines the set header announces"}}},
      {"text after empty lines after the last polyline",
       std::string(kTwoPolylines) + "\n5.0 5.0\n",
       {{10, E, "text after the last of the 2 polylines"}}},
      {"the same message on many lines",
       ShortEdges(20, " extra"),
       {{2, W, "the polyline header has 7 fields; the loader ignores those after the sixth", 20, 59}}},
      {"different messages each stand alone",
       "2 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0x\n2.0 2.0\n1 1.0 1.0 2.0 2.0 2\n1.0 1.0y\n2.0 2.0\n",
       {{3, W, "latitude '1.0x'"}, {6, W, "latitude '1.0y'"}}},
  };
}

std::string Describe(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& problem : problems) {
    text += std::to_string(problem.line) + (problem.severity == E ? " error: " : " warning: ") + problem.message +
            " [" + std::to_string(problem.lines) + " lines, last " + std::to_string(problem.lastLine) + "]\n";
  }
  return text;
}

class MapViewCheckTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(MapViewCheckTest, ReportsWhatTheMapWillShow) {
  const Fixture& fixture = GetParam();
  const LineSetCheck check = Check(fixture.text);
  ASSERT_EQ(check.problems.size(), fixture.reported.size()) << Describe(check.problems);
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (std::size_t p = 0; p < fixture.reported.size(); ++p) {
    const Reported& expected = fixture.reported[p];
    const Problem& problem = check.problems[p];
    EXPECT_EQ(problem.line, expected.line) << Describe(check.problems);
    EXPECT_EQ(problem.severity, expected.severity) << Describe(check.problems);
    EXPECT_NE(problem.message.find(expected.fragment), std::string::npos)
        << "expected: " << expected.fragment << "\ngot:\n"
        << Describe(check.problems);
    EXPECT_EQ(problem.lines, expected.lines) << Describe(check.problems);
    EXPECT_EQ(problem.lastLine, expected.lastLine) << Describe(check.problems);
    (expected.severity == E ? errors : warnings) += expected.lines;
  }
  EXPECT_EQ(check.Count(E), errors);
  EXPECT_EQ(check.Count(W), warnings);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MapViewCheckTest, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& param) { return CaseName(param.param.what); });

// The report prints a repeated message once, with its count and its first
// and last line, and still counts every line in the closing figures.
TEST(RepeatedMessageReportTest, StandsOnceWithItsCountAndLines) {
  const LineSetCheck check = Check(ShortEdges(20, " extra"));
  const std::string report = FormatReport("lines.dat", check, 0, nullptr, "none");
  const std::string line =
      "lines.dat:2: warning: the polyline header has 7 fields; the loader ignores those after the sixth (the same on "
      "20 lines, from line 2 to line 59)\n";
  EXPECT_EQ(report.find(line), 0U) << report;
  EXPECT_EQ(report.find("the polyline header has 7 fields", line.size()), std::string::npos) << report;
  EXPECT_NE(report.find("lines.dat: 0 errors, 20 warnings\n"), std::string::npos) << report;
}

// The converter's output passes the check (one warning about its header)
// unless --strict, and a polyline across 180 fails it.
TEST(MapViewCheckProgramTest, ConverterOutputPassesAndALineAcross180Fails) {
  const TextFile converted(ShortEdges(1, "").replace(0, 6, "1"), "my-lines.txt.txt");
  const TextFile island(kIslandAcross180, "island.txt.txt");
  CheckOutput output;
  EXPECT_EQ(RunLineSetCheck({converted.path()}, output), kExitClean) << output.standardOutput;
  EXPECT_NE(output.standardOutput.find("0 errors, 1 warning\n"), std::string::npos) << output.standardOutput;
  output = {};
  EXPECT_EQ(RunLineSetCheck({"--strict", converted.path()}, output), kExitProblems) << output.standardOutput;
  output = {};
  EXPECT_EQ(RunLineSetCheck({island.path()}, output), kExitProblems) << output.standardOutput;
  EXPECT_NE(output.standardOutput.find("1 error, 1 warning\n"), std::string::npos) << output.standardOutput;
}

}  // namespace

}  // namespace linesetcheck
