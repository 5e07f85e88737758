// The checker on files with one fault each: the fault is reported at the
// line that holds it, with the right severity, and a file the loader reads
// as written draws no report at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check_fixtures.h"
#include "geodata/line_set/line_set.h"
#include "line_set_check.h"

namespace linesetcheck {

namespace {

// kTwoPolylines with its 1-based line `number` replaced by `text`.
std::string WithLine(int number, const std::string& text) {
  std::string result;
  std::string source = kTwoPolylines;
  int line = 1;
  std::size_t start = 0;
  while (start < source.size()) {
    const std::size_t end = source.find('\n', start);
    const std::string current = source.substr(start, end - start);
    result += (line == number ? text : current) + "\n";
    start = end + 1;
    ++line;
  }
  return result;
}

// kTwoPolylines with its second polyline (lines 6 to 8) replaced.
std::string WithSecondPolyline(const std::string& lines) {
  const std::string source = kTwoPolylines;
  const std::size_t second = source.find("0 10.0");
  return source.substr(0, second) + lines;
}

struct Expected {
  std::size_t line;
  Severity severity;
  std::string fragment;
};

struct BrokenFile {
  const char* what;
  std::string text;
  std::vector<Expected> expected;
  // The expected problems are all there is; otherwise the fault sends the
  // loader astray and later lines draw reports of their own.
  bool alone;
};

constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;

std::vector<BrokenFile> BrokenFiles() {
  return {
      // The set header.
      {"empty file", "", {{1, E, "the file is empty"}}, true},
      {"set header of two fields", WithLine(1, "2 1"), {{1, E, "the set header has 2 field(s)"}}, true},
      {"polyline count of letters",
       WithLine(1, "two 1 30"),
       {{1, E, "polyline count 'two' is not a number"}, {2, E, "text after the last of the 0 polylines"}},
       true},
      {"more polylines announced than held",
       WithLine(1, "3 1 30"),
       {{1, E, "announces 3 polylines; the file holds 2"}},
       true},
      {"fewer polylines announced than held",
       WithLine(1, "1 1 30"),
       {{6, E, "text after the last of the 1 polylines"}},
       true},
      {"negative polyline count",
       WithLine(1, "-2 1 30"),
       {{1, E, "polyline count -2 is negative"}, {2, E, "text after the last"}},
       true},
      {"chunk count 0", WithLine(1, "2 0 30"), {{1, E, "chunk count 0: a rebuild needs at least one chunk"}}, true},
      {"negative chunk count", WithLine(1, "2 -1 30"), {{1, E, "chunk count -1"}}, true},
      {"more chunks than polylines",
       WithLine(1, "2 3 30"),
       {{1, W, "chunk count 3 is more than the 2 polylines"}},
       true},
      {"threshold with a fraction",
       WithLine(1, "2 1 30.5"),
       {{1, E, "redraw threshold '30.5' is not a whole number"}},
       true},
      {"fourth field on the set header",
       WithLine(1, "2 1 30 7"),
       {{1, W, "the set header has 4 fields; the loader ignores those after the third"}},
       true},

      // Polyline headers and their counts.
      {"point count too high",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4 4"),
       {{6, E, "a point line with six fields, like a polyline header: the polyline header at line 2"}},
       false},
      {"point count too low",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4 2"),
       {{5, E, "it looks like a point line, so the polyline header at line 2 may announce too few points"}},
       false},
      {"point count with a fraction",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4 3.0"),
       {{2, E, "point count '3.0' is not a whole number"}},
       true},
      {"negative point count", WithLine(2, "1 -5.2 50.1 -4.9 50.4 -3"), {{2, E, "point count -3 is negative"}}, false},
      {"polyline count just beyond 64 bits",
       WithLine(1, "9223372036854775808 1 30"),
       {{1, E, "polyline count '9223372036854775808' is beyond the 64-bit range"}},
       false},
      {"point count of 64 bits and more",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4 99999999999999999999"),
       {{2, E, "is beyond the 64-bit range"}},
       false},
      // A carriage return before the fields is a field the loader reads as
      // the id, 0; the box follows it.
      {"carriage return as the first field", WithLine(2, "\r -5.2 50.1 -4.9 50.4 3"), {{2, W, "polyline id"}}, true},
      // A byte-order mark at the very start is skipped, as the loader skips
      // it, and named; one anywhere else is text in a field.
      {"byte-order mark at the start",
       "\xEF\xBB\xBF" + std::string(kTwoPolylines),
       {{1, W, "the file starts with a UTF-8 byte-order mark (the bytes EF BB BF"}},
       true},
      {"byte-order mark on the second line",
       WithLine(2,
                "\xEF\xBB\xBF"
                "1 -5.2 50.1 -4.9 50.4 3"),
       {{2, W, "(it starts with a UTF-8 byte-order mark, the invisible bytes EF BB BF, which the loader skips only"}},
       true},
      // Counts that no file of this size can back: the loader keeps no
      // more than the lines left and 1024, and the checker says so.
      {"chunk count beyond any the file can back",
       WithLine(1, "2 60000000 30"),
       {{1, E, "chunk count 60000000 is more than any polyline count a file of 112 bytes can back"}},
       true},
      {"polyline count beyond any the file can back",
       WithLine(1, "4294967295 1 30"),
       {{1, E,
         "announces 4294967295 polylines; the file holds 2 (the loader leaves the others empty); no file of 114 "
         "bytes holds that many: the loader keeps 1031 records"}},
       true},
      {"point count beyond any the file can back",
       WithSecondPolyline("0 10.0 53.5 10.5 53.5 4294967295\n10.0 53.5\n10.5 53.5\n"),
       {{6, E, "announces 4294967295 points; the file ends after 2 of them (the loader makes the next 1024 (0, 0)"}},
       true},
      {"file ends among the points",
       WithSecondPolyline("0 10.0 53.5 10.5 53.5 2\n10.0 53.5\n"),
       {{6, E, "polyline 2 announces 2 points; the file ends after 1"}},
       true},
      {"header missing its point count",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4"),
       {{2, E, "the polyline header has 5 field(s); it needs six"}},
       false},
      {"id of letters", WithLine(2, "a -5.2 50.1 -4.9 50.4 3"), {{2, W, "polyline id 'a' is not a number"}}, true},
      {"seventh field on a polyline header",
       WithLine(2, "1 -5.2 50.1 -4.9 50.4 3 x"),
       {{2, W, "the loader ignores those after the sixth"}},
       true},
      {"polyline of one point",
       WithSecondPolyline("0 10.0 53.5 10.0 53.5 1\n10.0 53.5\n"),
       {{6, W, "polyline 2 has 1 point, no edge"}},
       true},
      {"polyline of no point",
       WithSecondPolyline("0 10.0 53.5 10.0 53.5 0\n"),
       {{6, W, "polyline 2 has 0 points, no edge"}},
       true},

      // Boxes.
      {"box that misses a point",
       WithLine(2, "1 -5.1 50.1 -4.9 50.4 3"),
       {{2, E, "does not contain its points (longitude -5.2..-4.9, latitude 50.1..50.4)"}},
       true},
      {"box larger than its points",
       WithLine(2, "1 -5.2 50.1 -4.0 50.4 3"),
       {{2, W, "is larger than its points' extent"}},
       true},
      {"box with min and max exchanged", WithLine(2, "1 -4.9 50.1 -5.2 50.4 3"), {{2, E, "does not contain"}}, true},
      {"box bound of letters", WithLine(2, "1 -5.2 west -4.9 50.4 3"), {{2, E, "minY 'west' is not a number"}}, false},

      // Values of points.
      {"point at (0, 0)",
       WithSecondPolyline("0 0.0 0.0 1.0 1.0 2\n0.0 0.0\n1.0 1.0\n"),
       {{7, W, "point at exactly (0, 0)"}},
       true},
      {"longitude nan",
       WithSecondPolyline("0 0.0 53.5 10.5 53.5 2\nnan 53.5\n10.5 53.5\n"),
       {{7, E, "longitude 'nan' is not a number"}},
       true},
      {"latitude inf",
       WithSecondPolyline("0 10.0 0.0 10.5 53.5 2\n10.0 53.5\n10.5 inf\n"),
       {{8, E, "latitude 'inf' is not a number"}},
       true},
      {"latitude beyond the range of double",
       WithSecondPolyline("0 10.0 0.0 10.5 53.5 2\n10.0 53.5\n10.5 1e999\n"),
       {{8, E, "latitude '1e999' is not finite"}},
       true},
      {"latitude just beyond the range of double",
       WithSecondPolyline("0 10.0 0.0 10.5 53.5 2\n10.0 53.5\n10.5 1.8e308\n"),
       {{8, E, "latitude '1.8e308' is not finite"}},
       true},
      {"hexadecimal longitude",
       WithSecondPolyline("0 0.0 53.5 10.5 53.5 2\n0xA 53.5\n10.5 53.5\n"),
       {{7, E, "longitude '0xA' is hexadecimal"}},
       true},
      {"tab between the two numbers",
       WithLine(7, "10.0\t53.5"),
       {{7, E, "holds a tab"}, {7, E, "the point line has 1 field(s)"}, {6, E, "does not contain"}},
       true},
      {"letter after a latitude",
       WithLine(7, "10.0 53.5N"),
       {{7, W, "latitude '53.5N' has text after its number"}},
       true},
      {"third field on a point line",
       WithLine(7, "10.0 53.5 12"),
       {{7, W, "the point line has 3 fields; the loader ignores those after the second"}},
       true},
      // Longitudes of a polyline that no view reaches, even past the
      // antimeridian (antimeridian copies are in AntimeridianCopiesTest).
      {"longitude beyond 180",
       WithSecondPolyline("0 184.5 53.5 190.0 53.5 2\n184.5 53.5\n190.0 53.5\n"),
       {{7, E, "longitude 184.5 is outside -180..180, where the map never looks"},
        {8, E, "longitude 190 is outside -180..180"}},
       true},
      {"longitude below -180",
       WithSecondPolyline("0 -191.5 53.5 -184.25 53.5 2\n-191.5 53.5\n-184.25 53.5\n"),
       {{7, E, "longitude -191.5 is outside -180..180"}, {8, E, "longitude -184.25 is outside -180..180"}},
       true},
      {"latitude beyond 90",
       WithSecondPolyline("0 10.0 53.5 10.5 95.0 2\n10.0 53.5\n10.5 95.0\n"),
       {{8, E, "latitude 95 is outside -90..90"}},
       true},
      {"edge the long way round",
       WithSecondPolyline("0 -179.5 53.5 179.5 53.5 2\n179.5 53.5\n-179.5 53.5\n"),
       {{6, E, "the edge to line 8 spans 359 degrees"}},
       true},

      // Lines as the loader reads them.
      {"line longer than a piece",
       WithLine(7, "10.0 53.5" + std::string(600, ' ')),
       {{7, E, "the line is 610 characters long with its line feed; the loader reads 511 at a time"},
        {7, E, "the point line has 0 field(s)"},
        {6, E, "does not contain its points"},
        {8, E, "text after the last of the 2 polylines"}},
       true},
      {"NUL byte in a point line",
       WithLine(7, std::string("10.0\0 53.5", 10)),
       {{7, E, "the line holds a NUL byte"}},
       false},
      {"blank line between polylines",
       std::string(kTwoPolylines).insert(std::string(kTwoPolylines).find("0 10.0"), "\n"),
       {{6, E, "an empty line where the header of polyline 2 belongs"}},
       false},
  };
}

class BrokenFileTest : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileTest, ReportsTheFaultAtItsLine) {
  const BrokenFile& file = GetParam();
  const LineSetCheck check = Check(file.text);
  for (const Expected& expected : file.expected) {
    bool found = false;
    for (const Problem& problem : check.problems) {
      found = found || (problem.line == expected.line && problem.severity == expected.severity &&
                        problem.message.find(expected.fragment) != std::string::npos);
    }
    EXPECT_TRUE(found) << "expected at line " << expected.line << ": " << expected.fragment << "\ngot:\n"
                       << ListProblems(check);
  }
  if (file.alone) {
    EXPECT_EQ(check.problems.size(), file.expected.size()) << ListProblems(check);
  }
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, BrokenFileTest, ::testing::ValuesIn(BrokenFiles()),
                         [](const ::testing::TestParamInfo<BrokenFile>& param) { return CaseName(param.param.what); });

// Files that the loader reads exactly as written, in the forms its field
// rules allow.
TEST(SoundFileTest, DrawNoReport) {
  const struct {
    const char* what;
    std::string text;
  } files[] = {
      {"the two polylines", kTwoPolylines},
      {"lines ending in CR LF",
       "2 1 30\r\n1 -5.2 50.1 -4.9 50.4 3\r\n-5.2 50.1\r\n-5.0 50.4\r\n-4.9 50.2\r\n"
       "0 10.0 53.5 10.5 53.5 2\r\n10.0 53.5\r\n10.5 53.5\r\n"},
      {"no line feed at the end", std::string(kTwoPolylines).substr(0, std::string(kTwoPolylines).size() - 1)},
      {"leading and repeated spaces",
       "  2  1   30\n1 -5.2   50.1 -4.9 50.4 3\n   -5.2 50.1\n-5.0  50.4\n-4.9 50.2\n"
       "0 10.0 53.5 10.5 53.5 2\n10.0 53.5\n10.5 53.5\n"},
      {"signs and exponents", "1 1 30\n1 -5.2 50.1 -4.9 50.4 2\n-52e-1 +50.1\n-4.9 5.04E1\n"},
      {"no polylines", "0 1 30\n"},
      {"the largest 64-bit id", "1 1 30\n9223372036854775807 -5.2 50.1 -4.9 50.4 2\n-5.2 50.1\n-4.9 50.4\n"},
      {"a line of exactly one piece",
       "1 1 30\n1 -5.2 50.1 -4.9 50.4 2\n-5.2 50.1" + std::string(501, ' ') + "\n-4.9 50.4\n"},
  };
  for (const auto& file : files) {
    const LineSetCheck check = Check(file.text);
    EXPECT_TRUE(check.problems.empty()) << file.what << ":\n" << ListProblems(check);
  }
}

// make-data writes each polyline within the widest view's reach (4 degrees)
// of +-180 a second time, 360 degrees over. A polyline whose box meets
// -184..184 is one a view can need, and draws no report whatever its
// longitudes; one whose box lies wholly beyond is reported point by point.
TEST(AntimeridianCopiesTest, LongitudesPastTheAntimeridianAreReportedOnlyWhereNoViewReaches) {
  const struct {
    const char* what;
    const char* polyline;                 // the second polyline: header and points
    std::vector<std::size_t> reportedAt;  // lines of longitude errors
  } cases[] = {
      // clang-format off
      {"copy of a line west of 180, shifted to -184..-180.5",
       "0 -184.0 53.5 -180.5 53.5 2\n-184.0 53.5\n-180.5 53.5\n", {}},
      {"copy of a line east of -180, shifted to 181..184",
       "0 181.0 -16.5 184.0 -16.0 2\n181.0 -16.5\n184.0 -16.0\n", {}},
      {"copy of a line across much of a globe, 183..350",
       "0 183.0 -70.0 350.0 -65.0 3\n183.0 -70.0\n270.0 -68.0\n350.0 -65.0\n", {}},
      {"copy whose box only just reaches a view, -190..-184",
       "0 -190.0 60.0 -184.0 60.0 2\n-190.0 60.0\n-184.0 60.0\n", {}},
      {"box just beyond the reach east, 184.001..186",
       "0 184.001 10.0 186.0 10.0 2\n184.001 10.0\n186.0 10.0\n", {7, 8}},
      {"box just beyond the reach west, -186..-184.001",
       "0 -186.0 10.0 -184.001 10.0 2\n-186.0 10.0\n-184.001 10.0\n", {7, 8}},
      {"box far off the globe", "0 1000.0 10.0 1001.0 10.0 2\n1000.0 10.0\n1001.0 10.0\n", {7, 8}},
      // clang-format on
  };
  for (const auto& c : cases) {
    const LineSetCheck check = Check(WithSecondPolyline(c.polyline));
    std::vector<std::size_t> reportedAt;
    for (const Problem& problem : check.problems) {
      EXPECT_NE(problem.message.find("is outside -180..180, where the map never looks"), std::string::npos)
          << c.what << ": " << ListProblems(check);
      reportedAt.push_back(problem.line);
    }
    EXPECT_EQ(reportedAt, c.reportedAt) << c.what << ":\n" << ListProblems(check);
  }
}

// Counts and boxes are judged only once the lines after them are read;
// the report still goes by line.
TEST(ProblemOrderTest, ProblemsComeInTheOrderOfTheirLines) {
  const LineSetCheck check = Check(WithSecondPolyline("0 10.0 53.5 10.6 53.5 2\n10.0 53.5\n10.5 53.5N\n")
                                       .replace(0, 6, "3 1 30")
                                       .replace(std::string(kTwoPolylines).find("-5.0 50.4"), 9, "-5.0 50.4 7"));
  ASSERT_EQ(check.problems.size(), 4U) << ListProblems(check);
  EXPECT_EQ(check.problems[0].line, 1U);  // 3 polylines announced, judged at the end
  EXPECT_EQ(check.problems[1].line, 4U);  // the third field
  EXPECT_EQ(check.problems[2].line, 6U);  // the box, judged after its points
  EXPECT_EQ(check.problems[3].line, 8U);  // the letter after the latitude
}

TEST(LineSetFiguresTest, CountsExtentAndChunkLayoutAsTheLoaderHasThem) {
  const LineSetCheck check = Check(WithLine(1, "2 1 45"));
  const LineSetFigures& figures = check.figures;
  EXPECT_EQ(figures.segmentCount, 2U);
  EXPECT_EQ(figures.chunkCount, 1U);
  EXPECT_EQ(figures.chunkSize, 2U);
  EXPECT_EQ(figures.redrawThreshold, 45);
  EXPECT_EQ(figures.points, 5U);
  ASSERT_TRUE(figures.hasExtent);
  EXPECT_EQ(figures.minX, -5.2);
  EXPECT_EQ(figures.maxX, 10.5);
  EXPECT_EQ(figures.minY, 50.1);
  EXPECT_EQ(figures.maxY, 53.5);
  ASSERT_EQ(check.polylines.size(), 2U);
  EXPECT_EQ(check.polylines[0].pointCount, 3U);
  EXPECT_EQ(check.polylines[0].maxX, -4.9);
  EXPECT_EQ(check.polylines[1].minX, 10.0);
  EXPECT_EQ(check.polylines[1].pointCount, 2U);

  // Seven polylines in two chunks: chunks of three, as the loader divides.
  std::string seven = "7 2 30\n";
  for (int i = 0; i < 7; ++i) {
    seven += "0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n";
  }
  const LineSetCheck split = Check(seven);
  EXPECT_TRUE(split.problems.empty()) << ListProblems(split);
  EXPECT_EQ(split.figures.chunkCount, 2U);
  EXPECT_EQ(split.figures.chunkSize, 3U);

  // A chunk count of 0 is taken as 1, as the loader takes it.
  EXPECT_EQ(Check(WithLine(1, "2 0 30")).figures.chunkCount, 1U);
}

TEST(LineSetFiguresTest, CountsTheTextCannotBackAreKeptAsTheLoaderKeepsThem) {
  // Seven lines follow the set header: the loader keeps 7 + 1024 records,
  // divides them into chunks, and keeps 2 + 1024 points of a polyline
  // that announces more than the file holds.
  const LineSetCheck records = Check(WithLine(1, "4294967295 3 30"));
  EXPECT_EQ(records.figures.segmentCount, 1031U);
  EXPECT_EQ(records.figures.chunkCount, 3U);
  EXPECT_EQ(records.figures.chunkSize, 343U);
  const LineSetCheck points = Check(WithSecondPolyline("0 10.0 53.5 10.5 53.5 4294967295\n10.0 53.5\n10.5 53.5\n"));
  ASSERT_EQ(points.polylines.size(), 2U);
  EXPECT_EQ(points.polylines[1].pointCount, 1026U);
  // Within the allowance the counts stand as written.
  EXPECT_EQ(Check(WithLine(1, "1024 1 30")).figures.segmentCount, 1024U);
}

}  // namespace

namespace {

std::string Repeated(const std::string& line, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) {
    text += line;
  }
  return text;
}

// The loader refuses a file whose records would take more host memory than
// its size allows; the checker says so as an error and reports the empty
// set the loader keeps, and agrees with the loader on every case.
TEST(RefusedSetTest, TheCheckerRefusesWhatTheLoaderRefuses) {
  struct Case {
    std::string text;
    bool refused;
  };
  // clang-format off
  const Case cases[] = {
      {"20000 1 30\n" + Repeated("\n", 20000), true},                                  // blank lines as polylines
      {"20000 1 30\n" + Repeated("5\n", 20000), true},                                 // one field each
      {"1 1 30\n0 0 0 1 1 20000\n" + Repeated("\n", 20000), true},                     // blank lines as points
      {"9000 1 30\n0 0 0 1 1 2000\n" + Repeated("1.5 2.5\n", 2000), true},              // far more polylines than it holds
      {"100000 1 30\n" + Repeated("0 0 0 0 0 0\n", 100000), true},                      // headers of single digits
      {"100000 1 30\n" + Repeated("0 0 0 0 0 00\n", 100000), false},                    // short headers
      {"1 1 30\n0 0 0 9 9 20000\n" + Repeated("12 34\n", 20000), false},               // the shortest whole points
      {"900 1 30\n", false},                                                           // within the allowance
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    const LineSetCheck check = Check(c.text);
    TextFile file(c.text, "refused.dat");
    const OwnedLineSet loaded(file.path().c_str());
    ASSERT_EQ(loaded.result(), c.refused ? LineSetResult::kRefused : LineSetResult::kRead);
    EXPECT_EQ(check.figures.segmentCount, loaded.set().segmentCount);
    EXPECT_EQ(check.figures.chunkSize, loaded.set().chunkSize);
    bool said = false;
    for (const Problem& problem : check.problems) {
      said |= problem.severity == Severity::kError && problem.message.rfind("the plug-in refuses this file", 0) == 0;
    }
    EXPECT_EQ(said, c.refused) << ListProblems(check);
    if (c.refused) {
      EXPECT_TRUE(check.polylines.empty());
    }
  }
}

}  // namespace

namespace {

// A file checked in blocks from disk reads as the same text checked whole:
// lines longer than a piece across the blocks' edges, a byte-order mark, a
// text that ends inside a point line, problems of every kind.
TEST(CheckedFileTest, AFileReadInBlocksChecksAsItsWholeText) {
  std::string big =
      "\xEF\xBB\xBF"
      "3000 2 30\n";
  for (int k = 0; k < 3000; ++k) {
    big += std::to_string(k) + " 1.0 2.0 3.0 4.0 3\n1.5 2.5\n";
    big += k % 97 == 5 ? std::string(static_cast<std::size_t>(1500 + k), ' ') + "2.5 3.5\n" : "2.5 3.5x\n";
    big += k % 13 == 0 ? "\n" : "3.0 4.0\n";
  }
  const std::string texts[] = {big, big.substr(0, big.size() - 7), "", "2 1 30\n", std::string(300000, 'a')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    TextFile file(text, "blocks.dat");
    LineSetCheck fromFile;
    ASSERT_TRUE(CheckLineSetFile(file.path().c_str(), fromFile));
    const LineSetCheck whole = Check(text);
    EXPECT_EQ(ListProblems(fromFile), ListProblems(whole));
    EXPECT_EQ(fromFile.figures.segmentCount, whole.figures.segmentCount);
    EXPECT_EQ(fromFile.figures.points, whole.figures.points);
    ASSERT_EQ(fromFile.polylines.size(), whole.polylines.size());
    for (std::size_t i = 0; i < whole.polylines.size(); ++i) {
      EXPECT_EQ(fromFile.polylines[i].pointCount, whole.polylines[i].pointCount);
    }
  }
  LineSetCheck untouched;
  EXPECT_FALSE(CheckLineSetFile("/no/such/line/set.dat", untouched));
}

}  // namespace

namespace {

// A file of 2 GiB and more is checked as the plug-in reads it, without
// being held: a sparse file, the line set at its start and holes after it
// (which read as NUL bytes, text after the last polyline).
TEST(CheckedFileTest, AFileOfMoreThanTwoGibibytesIsChecked) {
  TextFile file("1 1 30\n0 10.0 53.5 10.5 53.5 2\n10.0 53.5\n10.5 53.5\n", "large.dat");
  const int descriptor = open64(file.path().c_str(), O_WRONLY);
  ASSERT_GE(descriptor, 0);
  constexpr off64_t kSize = (off64_t{2} << 30) + 4096;
  const bool grown = ftruncate64(descriptor, kSize) == 0;
  close(descriptor);
  if (!grown) {
    GTEST_SKIP() << "this file system cannot hold a sparse file of " << kSize << " bytes";
  }
  LineSetCheck check;
  ASSERT_TRUE(CheckLineSetFile(file.path().c_str(), check)) << "the file is read";
  EXPECT_EQ(check.figures.segmentCount, 1u);
  ASSERT_EQ(check.polylines.size(), 1u);
  EXPECT_EQ(check.polylines[0].pointCount, 2u);
  EXPECT_NE(ListProblems(check).find("text after the last of the 1 polylines"), std::string::npos)
      << ListProblems(check);
}

}  // namespace

}  // namespace linesetcheck
