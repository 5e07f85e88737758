// The linesetconv program end to end: input file in, output file, standard
// output, standard error and exit code out.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "run_program.h"

namespace {

// Standard output of a run that read `lines` lines and `groups` groups of
// the input "in.dat" and released its store.
std::string Report(int lines, int groups) {
  std::string text = "in.dat\n\n\nData num_ : " + std::to_string(lines) + " " + std::to_string(groups) + "\n\n";
  if (lines > 0) {
    text += "Free Memory ...\n";
  }
  return text;
}

const std::string kHint = "a point line is longitude;latitude, e.g. -5.2;50.1";
const std::string kLeftOutLine = "; left out of the output";
const std::string kNoSeparator = "point line without ';' has no second number (" + kHint + ")" + kLeftOutLine;
const std::string kAboveFirstGroup =
    "point line above the first group line belongs to no polyline; left out of the output";
const std::string kFormat =
    "The input holds one point per line as longitude;latitude (e.g. -5.2;50.1), in polylines that each start "
    "with a group line: '#' followed by a space.";
const std::string kNoGroupLine = "it has no group line ('#' followed by a space) to start a polyline";

// The closing report of a run that left `lines` lines out.
// The line a run that wrote its output ends with on standard error.
std::string Wrote(std::uint64_t polylines, std::uint64_t points, const std::string& output = "in.dat.txt") {
  return "linesetconv: wrote " + output + ": " + std::to_string(polylines) +
         (polylines == 1 ? " polyline, " : " polylines, ") + std::to_string(points) +
         (points == 1 ? " point\n" : " points\n");
}

// Wrote() for the output text `output`: its first line is the polyline
// count, every other line a polyline header or a point.
std::string WroteFor(const std::string& output) {
  const std::uint64_t polylines = std::stoull(output);
  std::uint64_t lines = 0;
  for (const char c : output) {
    lines += c == '\n' ? 1U : 0U;
  }
  lines += !output.empty() && output.back() != '\n' ? 1U : 0U;
  return Wrote(polylines, lines - 1 - polylines);
}

std::string LeftOut(int lines) {
  return "linesetconv: in.dat: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         " left out of the output\n";
}

const std::string kNulByte = "the line holds a NUL byte, which is not text" + kLeftOutLine;

// The one report of a line longer than a piece: `bytes` without the line
// feed, read in `pieces`, of which `leftOut` are, the first for `first`
// (a message without its "; left out of the output").
std::string LongLine(std::uint64_t bytes, std::uint64_t pieces, std::uint64_t leftOut, const std::string& first) {
  return "the line has " + std::to_string(bytes) + " bytes, more than the 1023 a line may hold, and is read in " +
         std::to_string(pieces) + (pieces == 1 ? " piece" : " pieces") + "; " + std::to_string(leftOut) +
         " of them left out of the output, the first: " + first;
}

const std::string kNoSecondNumber = "point line without ';' has no second number (" + kHint + ")";

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Fixed(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// Test names from the cases' descriptions.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& testInfo) {
  std::string name = testInfo.param.what;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      c = '_';
    }
  }
  return name;
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

struct ConversionCase {
  const char* what;
  std::string input;
  std::string output;  // the whole of in.dat.txt
  std::string standardOutput;
  std::string standardError = "";
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.what; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, WritesTheExpectedFileAndReport) {
  const ConversionCase& c = GetParam();
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", c.input);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, c.standardOutput);
  EXPECT_EQ(result.standardError, c.standardError + WroteFor(c.output));
  ASSERT_TRUE(FileExists(dir / "in.dat.txt"));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), c.output);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt"}));
}

const std::string kGroupOfOne = "0 1.000000 2.000000 1.000000 2.000000 1\n";

INSTANTIATE_TEST_SUITE_P(
    Converter, Conversion,
    ::testing::Values(
        // An empty file: no store, a count of 0, no "Free Memory".
        ConversionCase{"empty", "", "0\n", Report(0, 0)},
        // Spaces before "#" and text after it; the header comes first.
        ConversionCase{"indented group line", "   # first group\n1;2\n", "1\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(2, 1)},
        // The box takes the least and greatest x and y separately.
        ConversionCase{"box of several points", "# g\n3;-4\n-1.5;7\n2;0.25\n",
                       "1\n0 -1.500000 -4.000000 3.000000 7.000000 3\n3.000000 -4.000000\n-1.500000 7.000000\n"
                       "2.000000 0.250000\n",
                       Report(4, 1)},
        // The first of two group lines in a row gets 0 points and the box
        // of the second.
        ConversionCase{"two group lines in a row", "# a\n# b\n1;2\n3;-4\n",
                       "2\n0 1.000000 -4.000000 3.000000 2.000000 0\n1 1.000000 -4.000000 3.000000 2.000000 2\n"
                       "1.000000 2.000000\n3.000000 -4.000000\n",
                       Report(4, 2)},
        // The last group line of the file has no points: zeros.
        ConversionCase{"group line last", "# a\n1;2\n# b\n",
                       "2\n" + kGroupOfOne + "1.000000 2.000000\n1 0.000000 0.000000 0.000000 0.000000 0\n",
                       Report(3, 2)},
        // An empty group between two others takes the box of the one after.
        ConversionCase{"empty group between groups", "# a\n9;9\n# b\n# c\n1;2\n",
                       "3\n0 9.000000 9.000000 9.000000 9.000000 1\n9.000000 9.000000\n"
                       "1 1.000000 2.000000 1.000000 2.000000 0\n2 1.000000 2.000000 1.000000 2.000000 1\n"
                       "1.000000 2.000000\n",
                       Report(5, 3)},
        // Points above the first group line belong to no polyline: left out.
        ConversionCase{"points above the first group", "5;6\n-7;8\n# g\n1;2\n",
                       "1\n" + kGroupOfOne + "1.000000 2.000000\n", Report(2, 1),
                       "in.dat:1: " + kAboveFirstGroup + "\nin.dat:2: " + kAboveFirstGroup + "\n" + LeftOut(2)},
        // Text after a second ';' is ignored.
        ConversionCase{"text after a second separator", "# g\n1.5;2.25;junk;9\n",
                       "1\n0 1.500000 2.250000 1.500000 2.250000 1\n1.500000 2.250000\n", Report(2, 1)},
        // Group numbers run from 0 in file order; the first line counts them.
        ConversionCase{"group numbering", "# a\n1;1\n# b\n2;2\n# c\n3;3\n",
                       "3\n0 1.000000 1.000000 1.000000 1.000000 1\n1.000000 1.000000\n"
                       "1 2.000000 2.000000 2.000000 2.000000 1\n2.000000 2.000000\n"
                       "2 3.000000 3.000000 3.000000 3.000000 1\n3.000000 3.000000\n",
                       Report(6, 3)},
        // A line of 2050 characters arrives as pieces of 1023, 1023 and 4,
        // each converted as a line of its own.
        ConversionCase{"long line in pieces", "# g\n1;2" + Spaces(1020) + "3;4" + Spaces(1020) + "5;6\n",
                       "1\n0 1.000000 2.000000 5.000000 6.000000 3\n1.000000 2.000000\n3.000000 4.000000\n"
                       "5.000000 6.000000\n",
                       Report(4, 1)},
        // Numbers in the usual notations, rounded to six decimals.
        ConversionCase{"number notations", "# g\n  +1e2;-.5\n0x10;1.0000005e0\n-0;7.0000004\n",
                       "1\n0 -0.000000 -0.500000 100.000000 7.000000 3\n100.000000 -0.500000\n"
                       "16.000000 1.000001\n-0.000000 7.000000\n",
                       Report(4, 1)},
        // x;  and  ;y : a point needs both numbers.
        ConversionCase{"empty fields", "# g\n4;\n;-3\n1;2\n", "1\n" + kGroupOfOne + "1.000000 2.000000\n", Report(2, 1),
                       "in.dat:2: the latitude is missing (" + kHint + ")" + kLeftOutLine +
                           "\nin.dat:3: the longitude is missing (" + kHint + ")" + kLeftOutLine + "\n" + LeftOut(2)},
        // A point line with no ';' is reported and left out of the output
        // and of its group's count.
        ConversionCase{"point without separator", "# g\n1 2\n3;4\n",
                       "1\n0 3.000000 4.000000 3.000000 4.000000 1\n3.000000 4.000000\n", Report(2, 1),
                       "in.dat:2: " + kNoSeparator + "\n" + LeftOut(1)},
        // "#" alone opens a group, with LF or CR LF, first in the file and
        // several in a row.
        ConversionCase{"bare group lines", "#\n#\r\n1;2\n#\n",
                       "3\n0 1.000000 2.000000 1.000000 2.000000 0\n1 1.000000 2.000000 1.000000 2.000000 1\n"
                       "1.000000 2.000000\n2 0.000000 0.000000 0.000000 0.000000 0\n",
                       Report(4, 3)},
        // Lines of spaces, empty lines and a last line of spaces are left
        // out, and no line after them is lost.
        ConversionCase{"blank lines", "\n   \n# g\n\n1;2\n \r\n3;4\n   ",
                       "1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000\n",
                       Report(3, 1)},
        // CR LF line ends: the rewritten lines end in LF.
        ConversionCase{"CR LF line ends", "# g\r\n1;2\r\n3;4\r\n",
                       "1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000\n",
                       Report(3, 1)},
        // The last line without a line end is converted all the same.
        ConversionCase{"no final line end", "# g\n1;2", "1\n" + kGroupOfOne + "1.000000 2.000000\n", Report(2, 1)},
        // A line of 2100 characters whose later pieces hold only spaces.
        ConversionCase{"long line with blank pieces", "# g\n1;2" + Spaces(2100) + "\n",
                       "1\n" + kGroupOfOne + "1.000000 2.000000\n", Report(2, 1)},
        // A piece border inside a point: the first piece ends in "12;"
        // and lacks its latitude, the second piece "34" has no ';': one
        // report for the line, naming the first fault.
        ConversionCase{
            "piece border in a point", "# g\n" + Spaces(1020) + "12;34\n1;2\n",
            "1\n" + kGroupOfOne + "1.000000 2.000000\n", Report(2, 1),
            "in.dat:2: " + LongLine(1025, 2, 2, "the latitude is missing (" + kHint + ")") + "\n" + LeftOut(1)},
        // Bad pieces of a long line are reported once and left out; its
        // good pieces are kept, as every piece is converted on its own.
        ConversionCase{"long line with bad pieces", "# g\n1;2" + Spaces(1020) + std::string(3000, 'x') + "\n5;6\n",
                       "1\n0 1.000000 2.000000 5.000000 6.000000 2\n1.000000 2.000000\n5.000000 6.000000\n",
                       Report(3, 1), "in.dat:2: " + LongLine(4023, 4, 3, kNoSecondNumber) + "\n" + LeftOut(1)},
        // A group line with a NUL byte is left out like any bad line, so
        // the scan does not count it and its points join the group before.
        ConversionCase{"NUL byte in a group line", std::string("# g\n1;2\n# h\0\n3;4\n", 17),
                       "1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000\n",
                       Report(3, 1), "in.dat:3: " + kNulByte + "\n" + LeftOut(1)},
        // Group lines that start a later piece of a long line, found by the
        // scan that counts them as by the conversion: after a piece of
        // 1023 letters, and indented after a piece that ends in a space.
        ConversionCase{"group lines in long lines",
                       "# a\n1;2\n" + std::string(1023, 'x') + "# b\n3;4\n" + std::string(1022, 'y') + "  # c\n5;6\n",
                       "3\n" + kGroupOfOne +
                           "1.000000 2.000000\n1 3.000000 4.000000 3.000000 4.000000 1\n"
                           "3.000000 4.000000\n2 5.000000 6.000000 5.000000 6.000000 1\n5.000000 6.000000\n",
                       Report(6, 3),
                       "in.dat:3: " + LongLine(1026, 2, 1, kNoSecondNumber) +
                           "\nin.dat:5: " + LongLine(1027, 2, 1, kNoSecondNumber) + "\n" + LeftOut(2)},
        // A '#' after the first word opens nothing.
        ConversionCase{"hash inside a line", "# a\n1;2\n3;4 # b\n", "1\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(2, 1),
                       "in.dat:3: the latitude \"4 # b\" has text after its number" + kLeftOutLine + "\n" + LeftOut(1)},
        // Blanks around a number and before the line end are allowed.
        ConversionCase{"blanks around numbers", "# g\n 1 ;\t2 \t\r\n", "1\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(2, 1)},
        // A byte-order mark at the start is not part of the first line.
        ConversionCase{"byte-order mark", "\xEF\xBB\xBF# g\n1;2\n", "1\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(2, 1)},
        // Beyond the map's range: a warning, and the point is kept.
        ConversionCase{"beyond the map", "# g\n-180.5;90\n180;-91\n",
                       "1\n0 -180.500000 -91.000000 180.000000 90.000000 2\n-180.500000 90.000000\n"
                       "180.000000 -91.000000\n",
                       Report(3, 1),
                       "in.dat:2: warning: longitude -180.500000 is beyond -180..180, where the map shows nothing; "
                       "kept\nin.dat:3: warning: latitude -91.000000 is beyond -90..90, where the map shows "
                       "nothing; kept\n"},
        // The largest numbers a point may carry: 57 characters each, so that
        // a header with four of them fits 255 characters.
        ConversionCase{"largest values that fit", "# g\n2e49;-2e48\n",
                       "1\n0 " + Fixed(2e49) + " " + Fixed(-2e48) + " " + Fixed(2e49) + " " + Fixed(-2e48) + " 1\n" +
                           Fixed(2e49) + " " + Fixed(-2e48) + "\n",
                       Report(2, 1),
                       "in.dat:2: warning: longitude " + Fixed(2e49) +
                           " is beyond -180..180, where the map shows nothing; kept\nin.dat:2: warning: latitude " +
                           Fixed(-2e48) + " is beyond -90..90, where the map shows nothing; kept\n"}),
    CaseName<ConversionCase>);

struct BadLineCase {
  const char* what;
  std::string line;     // the second line of the input, between "# g" and "1;2"
  std::string message;  // what follows "in.dat:2: "
};

void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.what; }

class BadLine : public ::testing::TestWithParam<BadLineCase> {};

// A bad line is reported with its place and left out of the output, of its
// group's count and box, and of the line count; the rest converts.
TEST_P(BadLine, IsReportedAndLeftOut) {
  const BadLineCase& c = GetParam();
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n" + c.line + "\n1;2\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, "in.dat:2: " + c.message + "\n" + LeftOut(1) + Wrote(1, 1));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
}

std::string NotANumber(const std::string& field, const std::string& text) {
  return "the " + field + " \"" + text + "\" is not a number (" + kHint + ")" + kLeftOutLine;
}

std::string TooLarge(const std::string& text, double value) {
  return "the longitude \"" + text + "\" is too large: with six decimals it takes " +
         std::to_string(Fixed(value).size()) +
         " characters, more than the 57 that let four of them fit a header line of 255" + kLeftOutLine;
}

INSTANTIATE_TEST_SUITE_P(
    Converter, BadLine,
    ::testing::Values(
        BadLineCase{"column header", "longitude;latitude", NotANumber("longitude", "longitude")},
        BadLineCase{"words", "abc;def", NotANumber("longitude", "abc")},
        BadLineCase{"word as latitude", "1;north", NotANumber("latitude", "north")},
        BadLineCase{
            "decimal comma", "-5,20;50,10",
            "the longitude \"-5,20\" has a decimal comma; numbers take a decimal point (\"-5.20\")" + kLeftOutLine},
        // Long fields are shortened in messages, the comma's place too.
        BadLineCase{"long decimal comma", "1;" + std::string(50, '8') + ",25",
                    "the latitude \"" + std::string(40, '8') +
                        "...\" has a decimal comma; numbers take a decimal "
                        "point (\"" +
                        std::string(40, '8') + "...\")" + kLeftOutLine},
        BadLineCase{"text after a number", "12abc;3",
                    "the longitude \"12abc\" has text after its number" + kLeftOutLine},
        BadLineCase{"text after the latitude", "1;2 x",
                    "the latitude \"2 x\" has text after its number" + kLeftOutLine},
        BadLineCase{"beyond the range of double", "1e400;2",
                    "the longitude \"1e400\" is not a finite number" + kLeftOutLine},
        BadLineCase{"infinite latitude", "1;-inf", "the latitude \"-inf\" is not a finite number" + kLeftOutLine},
        BadLineCase{"not a number", "nan;2", "the longitude \"nan\" is not a finite number" + kLeftOutLine},
        BadLineCase{"far too large", "1e200;0", TooLarge("1e200", 1e200)},
        BadLineCase{"one character too large", "1e50;0", TooLarge("1e50", 1e50)},
        BadLineCase{
            "hash without a space", "#Island",
            "\"#Island\" is read as a point line, since a group line is '#' followed by a space" + kLeftOutLine},
        BadLineCase{"no separator", "1 2", kNoSeparator},
        // A NUL byte anywhere makes the line no text: after a point, inside
        // one, ahead of one, alone.
        BadLineCase{"NUL after a point", std::string("5;6\0", 4), kNulByte},
        BadLineCase{"NUL inside a point", std::string("3\0;4", 4), kNulByte},
        BadLineCase{"NUL ahead of a point",
                    std::string("\0"
                                "5;6",
                                4),
                    kNulByte},
        BadLineCase{"NUL ahead of a group line", std::string("\0# h", 4), kNulByte},
        BadLineCase{"NUL bytes alone", std::string(10, '\0'), kNulByte}),
    CaseName<BadLineCase>);

// The cases "largest values that fit" and "one character too large" sit on
// either side of the limit.
TEST(ConverterProgram, LengthCasesSitAtTheLimit) {
  EXPECT_EQ(Fixed(2e49).size(), 57u);
  EXPECT_EQ(Fixed(-2e48).size(), 57u);
  EXPECT_EQ(Fixed(1e50).size(), 58u);
  EXPECT_LE(
      ("2147483647 " + Fixed(-2e48) + " " + Fixed(-2e48) + " " + Fixed(-2e48) + " " + Fixed(-2e48) + " 2147483647\n")
          .size(),
      255u);
}

struct NoPolylineCase {
  const char* what;
  std::string input;
  std::string why;  // in the last line of standard error
};

void PrintTo(const NoPolylineCase& c, std::ostream* os) { *os << c.what; }

class NoPolyline : public ::testing::TestWithParam<NoPolylineCase> {};

// Text that yields no polyline fails, says why and what the format is, and
// leaves an earlier output as it was.
TEST_P(NoPolyline, FailsSayingWhyAndWhatTheFormatIs) {
  const NoPolylineCase& c = GetParam();
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", c.input);
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  const std::string last = "linesetconv: in.dat holds no polyline: " + c.why + ". " + kFormat + "\n";
  ASSERT_GE(result.standardError.size(), last.size()) << result.standardError;
  EXPECT_EQ(result.standardError.substr(result.standardError.size() - last.size()), last);
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "earlier output\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt"}));
}

const std::string kUtf16 = "it looks like UTF-16 text; save it as ASCII or UTF-8 text";
const std::string kNoPoint = "none of its group lines is followed by a point that could be read";
const std::string kNulOnly =
    "every line of it holds NUL bytes, so it is not text (a binary file, or one whose bytes were never written)";

INSTANTIATE_TEST_SUITE_P(
    Converter, NoPolyline,
    ::testing::Values(NoPolylineCase{"comma separated values", "lon,lat\n-5.2,50.1\n-5.0,50.4\n", kNoGroupLine},
                      NoPolylineCase{"points without a group line", "-5.2;50.1\n-5.0;50.4\n", kNoGroupLine},
                      NoPolylineCase{"UTF-16 with byte-order mark",
                                     std::string("\xFF\xFE#\0 \0g\0\n\0001\0;\0002\0\n\0", 18), kUtf16},
                      NoPolylineCase{"UTF-16 without byte-order mark",
                                     std::string("#\0 \0g\0\n\0001\0;\0002\0\n\0", 16), kUtf16},
                      NoPolylineCase{"group lines only", "# a\n# b\n", kNoPoint},
                      // Not an empty line set: NUL bytes are text left out.
                      NoPolylineCase{"ten NUL bytes", std::string(10, '\0'), kNulOnly},
                      NoPolylineCase{"lines of NUL bytes", std::string("\0\0\n\0\n\0", 6), kNulOnly},
                      NoPolylineCase{"only bad points", "# a\nabc;def\n", kNoPoint}),
    CaseName<NoPolylineCase>);

// A file of NUL bytes (one never written, or a binary file) is not an
// empty line set: its line is reported, and nothing is written.
TEST(ConverterProgram, NulBytesAloneAreReportedAndWriteNothing) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", std::string(10, '\0'));
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "in.dat:1: " + kNulByte + "\nlinesetconv: in.dat holds no polyline: " + kNulOnly + ". " + kFormat + "\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat"}));
}

// One line of 10 MB, every piece of it bad: one report, and the closing
// line counts one line.
TEST(ConverterProgram, OneLongLineIsOneReport) {
  const ScratchDirectory dir;
  std::string line;
  while (line.size() < 10000000) {
    line += "1;2,";
  }
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n" + line + "\n3;4\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  const std::uint64_t pieces = (line.size() + 1 + 1022) / 1023;
  // Each piece's latitude field runs to its next ';': "2,1".
  EXPECT_EQ(result.standardError, "in.dat:3: " +
                                      LongLine(line.size(), pieces, pieces,
                                               "the latitude \"2,1\" has a decimal comma; numbers take a decimal "
                                               "point (\"2.1\")") +
                                      "\n" + LeftOut(1) + Wrote(1, 2));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"),
            "1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000\n");
}

// No bytes, or only blank lines: nothing was lost, so an empty line set.
TEST(ConverterProgram, EmptyInputConvertsToAnEmptyLineSet) {
  for (const std::string input : {"", "\n\n   \n", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n"}) {
    const ScratchDirectory dir;
    WriteWholeFile(dir / "in.dat", input);
    const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
    EXPECT_EQ(result.exitCode, 0) << input.size();
    EXPECT_EQ(result.standardOutput, Report(0, 0));
    EXPECT_EQ(result.standardError, Wrote(0, 0));
    EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "0\n");
  }
}

// Standard input that is not a terminal is never read: a pipe that stays
// silent must not hold the program up.
TEST(ConverterProgram, DoesNotWaitWithoutATerminal) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  RunOptions options;
  options.input = StandardInput::silentPipe;
  options.timeoutSeconds = 20;
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path(), options);
  EXPECT_EQ(result.exitCode, 0) << "killed after waiting for input";
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, Wrote(1, 1));
  const ProgramResult usage = RunProgram(ConverterPath(), {}, dir.Path(), options);
  EXPECT_EQ(usage.exitCode, 2);
  const ProgramResult help = RunProgram(ConverterPath(), {"--help"}, dir.Path(), options);
  EXPECT_EQ(help.exitCode, 0);
}

// On a terminal the program waits for a line before it ends; its prompt
// goes to standard error, so standard output keeps its exact report.
TEST(ConverterProgram, WaitsForALineOnATerminal) {
  if (!TerminalsAvailable()) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  bool stillWaiting = false;
  const std::string prompt = "Press Enter to continue . . .";
  const ProgramResult result =
      RunProgramOnTerminal(ConverterPath(), {"in.dat"}, dir.Path(), prompt, "\n", stillWaiting);
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, Wrote(1, 1) + prompt);
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
}

TEST(ConverterProgram, MissingInputLeavesAnExistingOutputAlone) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "in.dat\n\n");
  EXPECT_EQ(result.standardError, "linesetconv: cannot open the input file in.dat: No such file or directory\n");
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "earlier output\n");
}

TEST(ConverterProgram, MissingInputWritesNoOutput) {
  const ScratchDirectory dir;
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(FileExists(dir / "in.dat.txt"));
  EXPECT_FALSE(FileExists(dir / "in.dat.txt.partial"));
}

TEST(ConverterProgram, WithoutArgumentPrintsUsage) {
  const ScratchDirectory dir;
  const ProgramResult result = RunProgram(ConverterPath(), {}, dir.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError.rfind(
                "linesetconv: no input file given\nusage: linesetconv [--strict] [--output FILE] INPUT\n", 0),
            0u)
      << result.standardError;
}

// --help prints the usage on standard output rather than opening "--help".
TEST(ConverterProgram, HelpPrintsUsage) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "--help", "# g\n1;2\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"--help"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput.rfind("usage: linesetconv [--strict] [--output FILE] INPUT\n", 0), 0u)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("--strict"), std::string::npos);
  EXPECT_EQ(result.standardError, "");
  EXPECT_FALSE(FileExists(dir / "--help.txt"));
  // An input of that name still converts after "--".
  const ProgramResult named = RunProgram(ConverterPath(), {"--", "--help"}, dir.Path());
  EXPECT_EQ(named.exitCode, 0) << named.standardError;
  EXPECT_TRUE(FileExists(dir / "--help.txt"));
  const ProgramResult unknown = RunProgram(ConverterPath(), {"--stritc", "in.dat"}, dir.Path());
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.standardError.rfind("linesetconv: unknown option --stritc", 0), 0u) << unknown.standardError;
}

// --output: the output goes to the file named, nothing is written beside
// the input, and messages still name the input and its lines.
TEST(ConverterProgram, OutputOptionNamesTheOutputFile) {
  const ScratchDirectory dir;
  std::filesystem::create_directory(dir / "out");
  WriteWholeFile(dir / "in.dat", "# g\n1 2\n1;2\n");
  WriteWholeFile(dir / "out/lines.dat", "earlier output\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"--output", "out/lines.dat", "in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, "in.dat:2: " + kNoSeparator + "\n" + LeftOut(1) + Wrote(1, 1, "out/lines.dat"));
  EXPECT_EQ(ReadWholeFile(dir / "out/lines.dat"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "out"}));
  // The input's own name, or another name of it, is refused: the output
  // would replace the input.
  std::filesystem::create_hard_link(dir / "in.dat", dir / "link.dat");
  for (const std::string output : {"in.dat", "./in.dat", "link.dat"}) {
    const ProgramResult same = RunProgram(ConverterPath(), {"--output", output, "in.dat"}, dir.Path());
    EXPECT_EQ(same.exitCode, 1) << output;
    EXPECT_EQ(same.standardError,
              "linesetconv: the output " + output + " is left as it is: it is the input file itself\n");
    EXPECT_EQ(ReadWholeFile(dir / "in.dat"), "# g\n1 2\n1;2\n");
  }
  // The option needs its value.
  const ProgramResult missing = RunProgram(ConverterPath(), {"in.dat", "--output"}, dir.Path());
  EXPECT_EQ(missing.exitCode, 0) << "arguments after the input name are ignored";
  const ProgramResult bare = RunProgram(ConverterPath(), {"--output"}, dir.Path());
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.standardError.rfind("linesetconv: --output needs the name of the output file\n", 0), 0u)
      << bare.standardError;
}

// --strict: a line left out makes the run fail and write nothing; a clean
// input converts as without it.
TEST(ConverterProgram, StrictRefusesAnyLineLeftOut) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n1e400;3\n");
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"--strict", "in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError, "in.dat:3: the longitude \"1e400\" is not a finite number" + kLeftOutLine +
                                      "\nlinesetconv: in.dat: 1 line left out; with --strict nothing is written\n");
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "earlier output\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt"}));

  WriteWholeFile(dir / "clean.dat", "# g\n1;2\n");
  const ProgramResult clean = RunProgram(ConverterPath(), {"--strict", "clean.dat"}, dir.Path());
  EXPECT_EQ(clean.exitCode, 0) << clean.standardError;
  EXPECT_EQ(ReadWholeFile(dir / "clean.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
}

TEST(ConverterProgram, RefusesAnInputNameWithoutRoomForTheSuffix) {
  const ScratchDirectory dir;
  // 300 characters of path to a real, valid input in nested folders.
  std::string name;
  while (name.size() + 61 < 290) {
    name += std::string(60, 'd') + "/";
  }
  std::filesystem::create_directories(dir / name);
  name += std::string(300 - name.size(), 'f');
  ASSERT_EQ(name.size(), 300u);
  WriteWholeFile(dir / name, "# g\n1;2\n");
  const ProgramResult result = RunProgram(ConverterPath(), {name}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, name + "\n\n");
  EXPECT_EQ(result.standardError,
            "linesetconv: the input name has 300 characters; at most 255 leave room for the \".txt\" of the output "
            "name\n");
  EXPECT_FALSE(FileExists(dir / (name + ".txt")));
}

TEST(ConverterProgram, AcceptsAnInputNameOf255Characters) {
  const ScratchDirectory dir;
  std::string name = std::string(200, 'd') + "/";
  std::filesystem::create_directories(dir / name);
  name += std::string(255 - name.size(), 'f');
  WriteWholeFile(dir / name, "# g\n1;2\n");
  const ProgramResult result = RunProgram(ConverterPath(), {name}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(dir / (name + ".txt")), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
}

struct TakenOutputCase {
  const char* what;
  void (*make)(const ScratchDirectory& dir);  // puts something at in.dat.txt
  std::string reason;
};

void PrintTo(const TakenOutputCase& c, std::ostream* os) { *os << c.what; }

class TakenOutput : public ::testing::TestWithParam<TakenOutputCase> {};

// An output name that holds anything but a regular file that may be
// written is refused before anything is read or written, and stays as it
// was: a folder, a read-only file, a symbolic link (which a rename would
// replace by a file) and a pipe.
TEST_P(TakenOutput, IsRefusedAndLeftAsItWas) {
  const TakenOutputCase& c = GetParam();
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  WriteWholeFile(dir / "target", "the link's target\n");
  c.make(dir);
  struct stat before {};
  ASSERT_EQ(lstat((dir / "in.dat.txt").c_str(), &before), 0);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "in.dat\n\n");
  EXPECT_EQ(result.standardError, "linesetconv: the output in.dat.txt is left as it is: " + c.reason + "\n");
  struct stat after {};
  ASSERT_EQ(lstat((dir / "in.dat.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadWholeFile(dir / "target"), "the link's target\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt", "target"}));
}

INSTANTIATE_TEST_SUITE_P(
    Converter, TakenOutput,
    ::testing::Values(
        TakenOutputCase{"folder",
                        [](const ScratchDirectory& dir) { std::filesystem::create_directory(dir / "in.dat.txt"); },
                        "it is a folder"},
        TakenOutputCase{"read-only file",
                        [](const ScratchDirectory& dir) {
                          WriteWholeFile(dir / "in.dat.txt", "kept\n");
                          chmod((dir / "in.dat.txt").c_str(), 0444);
                        },
                        "it is read-only"},
        TakenOutputCase{
            "symbolic link",
            [](const ScratchDirectory& dir) { std::filesystem::create_symlink("target", dir / "in.dat.txt"); },
            "it is a symbolic link, which the output would replace by a file"},
        TakenOutputCase{
            "dangling symbolic link",
            [](const ScratchDirectory& dir) { std::filesystem::create_symlink("nowhere", dir / "in.dat.txt"); },
            "it is a symbolic link, which the output would replace by a file"},
        TakenOutputCase{"pipe", [](const ScratchDirectory& dir) { mkfifo((dir / "in.dat.txt").c_str(), 0644); },
                        "it is not a regular file but a device, a pipe or a socket"}),
    CaseName<TakenOutputCase>);

// The temporary file is made under a name no file had, so files of the
// user's beside the output, whatever their names, are never touched; and
// the output keeps the permissions of the file it replaces.
TEST(ConverterProgram, TemporaryFileTouchesNoFileOfTheUsers) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  WriteWholeFile(dir / "in.dat.txt.partial", "a file of the user's\n");
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  ASSERT_EQ(chmod((dir / "in.dat.txt").c_str(), 0640), 0);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt.partial"), "a file of the user's\n");
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
  struct stat status {};
  ASSERT_EQ(stat((dir / "in.dat.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt", "in.dat.txt.partial"}));
}

// A new output gets the permissions a newly created file gets (not the
// owner-only ones of a temporary file).
TEST(ConverterProgram, NewOutputGetsTheUsualPermissions) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  const mode_t mask = umask(022);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  umask(mask);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  struct stat status {};
  ASSERT_EQ(stat((dir / "in.dat.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(ConverterProgram, UnwritableOutputFolderFails) {
  const ScratchDirectory dir;
  std::filesystem::create_directory(dir / "locked");
  WriteWholeFile(dir / "locked/in.dat", "# g\n1;2\n");
  // Readable and searchable by everyone, writable by no one; the program
  // runs unprivileged, since permissions do not stop root.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "locked/in.dat").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  // A copy of the program where the unprivileged user can surely run it.
  std::filesystem::copy_file(ConverterPath(), dir / "linesetconv");
  ASSERT_EQ(chmod((dir / "linesetconv").c_str(), 0755), 0);
  const ProgramResult result = RunProgram(dir / "linesetconv", {"locked/in.dat"}, dir.Path(), true);
  if (result.exitCode == 126) {
    GTEST_SKIP() << "cannot switch to an unprivileged user here";
  }
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "locked/in.dat\n\n");
  EXPECT_EQ(result.standardError,
            "linesetconv: cannot create a temporary file beside the output locked/in.dat.txt: Permission denied\n");
  EXPECT_FALSE(FileExists(dir / "locked/in.dat.txt"));
}

TEST(ConverterProgram, FolderAsInputFails) {
  const ScratchDirectory dir;
  std::filesystem::create_directory(dir / "in.dat");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "in.dat\n\n");
  EXPECT_EQ(result.standardError, "linesetconv: cannot read the input file in.dat: Is a directory\n");
  EXPECT_FALSE(FileExists(dir / "in.dat.txt"));
}

// Many groups and a group longer than the points kept between the two
// walks of a run: every header must still carry its own box and count.
TEST(ConverterProgram, LargeInputMatchesAnIndependentRewrite) {
  const ScratchDirectory dir;
  std::string input;
  std::string expectedBody;
  int groups = 0;
  int lines = 0;
  for (int g = 0; g < 40; ++g) {
    const int points = g == 7 ? 70000 : 1 + (g * 37) % 300;
    input += "# g\n";
    ++groups;
    ++lines;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::string body;
    for (int p = 0; p < points; ++p) {
      const double x = (g * 1000 + p * 7 % 1999) / 100.0 - 180.0;
      const double y = (p * 13 % 17989) / 1000.0 - 9.0;
      input += Fixed(x) + ";" + Fixed(y) + "\n";
      ++lines;
      body += Fixed(x) + " " + Fixed(y) + "\n";
      if (p == 0 || x < xmin) {
        xmin = x;
      }
      if (p == 0 || x > xmax) {
        xmax = x;
      }
      if (p == 0 || y < ymin) {
        ymin = y;
      }
      if (p == 0 || y > ymax) {
        ymax = y;
      }
    }
    expectedBody += std::to_string(g) + " " + Fixed(xmin) + " " + Fixed(ymin) + " " + Fixed(xmax) + " " + Fixed(ymax) +
                    " " + std::to_string(points) + "\n" + body;
  }
  WriteWholeFile(dir / "in.dat", input);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, Report(lines, groups));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), std::to_string(groups) + "\n" + expectedBody);
}

// A reference conversion, a line at a time with the C library's own
// conversions, of an input of mixed lines over several read blocks:
// plain points (ties, zeros of either sign, points beyond the map), runs
// of them broken by points the quick path declines (an exponent, seven
// decimals, five integer digits, a sign, a leading blank, CR LF), lines
// left out, and groups without points. The first group opens with one
// run of points within the map but one, long enough that its text grows
// after that point; it goes on with the rest. The converter must give the
// same output, report and messages, with their line numbers.
TEST(ConverterProgram, MixedInputMatchesALineByLineReference) {
  struct Group {
    int headerLine = 0;
    std::vector<double> xs, ys;
    std::string body;
  };
  std::mt19937 random(20260104);
  // Within the map but for about one number in a hundred.
  const auto plain = [&random](int degrees) {
    // clang-format off
    const char* const often[] = {"0", "-0", "-0.0", "1.5", "-1.5", "1.500001", "89.999999", "-180", "180.000000", "90"};
    // clang-format on
    if (random() % 3 == 0) {
      return std::string(often[random() % std::size(often)]);
    }
    char text[40];
    const int integer = static_cast<int>(random() % static_cast<unsigned>(degrees + 2));
    const int decimals = static_cast<int>(random() % 7);
    std::snprintf(text, sizeof text, "%s%d", random() % 2 == 0 ? "-" : "", integer);
    std::string number = text;
    if (decimals > 0 || random() % 5 == 0) {
      number += ".";
      for (int i = 0; i < decimals; ++i) {
        number += static_cast<char>('0' + random() % 10);
      }
    }
    return number;
  };
  // clang-format off
  const char* const declined[] = {"1e1;2", "1.25;2.1234567", "12345.5;-3", "+4.5;6", " 7;8", "-.5;9", "3;4e0"};
  // clang-format on
  std::string input;
  std::string messages;
  std::vector<Group> groups;
  int line = 0;
  int leftOut = 0;
  std::uint64_t points = 0;
  while (input.size() < (std::size_t{5} << 20) / 2) {
    const unsigned kind = random() % 1000;
    ++line;
    if (groups.empty() || (kind < 12 && line > 8000)) {
      input += random() % 4 == 0 ? "# island\n" : "# g\n";
      groups.emplace_back();
      groups.back().headerLine = line;
      continue;
    }
    std::string text;
    if (line <= 4000) {
      text = line == 3000 ? std::string("180.5;1.25")
                          : std::to_string(line % 179) + "." + std::to_string(line % 997) + ";-" +
                                std::to_string(line % 89) + ".5";
    } else if (kind < 15) {
      input += "5\n";
      messages += "in.dat:" + std::to_string(line) + ": " + kNoSeparator + "\n";
      ++leftOut;
      continue;
    } else if (kind < 30) {
      text = declined[random() % std::size(declined)];
    } else {
      text = plain(180) + ";" + plain(90);
    }
    input += text + (kind % 50 == 0 ? "\r\n" : "\n");
    const double x = std::strtod(text.c_str(), nullptr);
    const double y = std::strtod(text.c_str() + text.find(';') + 1, nullptr);
    if (x < -180.0 || x > 180.0) {
      messages += "in.dat:" + std::to_string(line) + ": warning: longitude " + Fixed(x) +
                  " is beyond -180..180, where the map shows nothing; kept\n";
    }
    if (y < -90.0 || y > 90.0) {
      messages += "in.dat:" + std::to_string(line) + ": warning: latitude " + Fixed(y) +
                  " is beyond -90..90, where the map shows nothing; kept\n";
    }
    Group& group = groups.back();
    group.xs.push_back(x);
    group.ys.push_back(y);
    group.body += Fixed(x) + " " + Fixed(y) + "\n";
    ++points;
  }
  // Each header: its own point count, and the box of the next group's
  // points that has some, walked from the last point back to the first.
  std::string expected = std::to_string(groups.size()) + "\n";
  std::string box = Fixed(0.0) + " " + Fixed(0.0) + " " + Fixed(0.0) + " " + Fixed(0.0);
  std::vector<std::string> headers(groups.size());
  for (std::size_t g = groups.size(); g-- > 0;) {
    const Group& group = groups[g];
    if (!group.xs.empty()) {
      double xmin = group.xs.back(), xmax = xmin, ymin = group.ys.back(), ymax = ymin;
      for (std::size_t i = group.xs.size() - 1; i-- > 0;) {
        xmin = group.xs[i] < xmin ? group.xs[i] : xmin;
        ymin = group.ys[i] < ymin ? group.ys[i] : ymin;
        xmax = group.xs[i] > xmax ? group.xs[i] : xmax;
        ymax = group.ys[i] > ymax ? group.ys[i] : ymax;
      }
      box = Fixed(xmin) + " " + Fixed(ymin) + " " + Fixed(xmax) + " " + Fixed(ymax);
    }
    headers[g] = std::to_string(g) + " " + box + " " + std::to_string(group.xs.size()) + "\n";
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    expected += headers[g] + groups[g].body;
  }
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", input);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  const auto lines = static_cast<int>(groups.size() + points);
  EXPECT_EQ(result.standardOutput, Report(lines, static_cast<int>(groups.size())));
  EXPECT_EQ(result.standardError, messages + (leftOut > 0 ? LeftOut(leftOut) : "") + Wrote(groups.size(), points));
  const std::string output = ReadWholeFile(dir / "in.dat.txt");
  ASSERT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);
}

}  // namespace

namespace {

// Past 4 GiB: the file's first lines, a hole of NUL bytes (held sparsely)
// that starts a line of 4300000 pieces of 1023 bytes, all reported at once
// and left out, and a last point beyond the hole, the line's last piece.
// A 32-bit build without 64-bit file offsets cannot even open such a file.
TEST(ConverterProgram, ConvertsAnInputLargerThan4GiB) {
  const ScratchDirectory dir;
  const std::string head = "# g\n1;2\n";
  const std::string tail = "3;4\n";
  const off_t hole = off_t{1023} * 4300000;
  ASSERT_GT(hole, off_t{4} << 30);
  const int file = open((dir / "in.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  const off_t tailAt = static_cast<off_t>(head.size()) + hole;
  const bool written = write(file, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                       pwrite(file, tail.data(), tail.size(), tailAt) == static_cast<ssize_t>(tail.size());
  close(file);
  ASSERT_TRUE(written) << "cannot make a sparse file here";
  RunOptions options;
  options.timeoutSeconds = 600;
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path(), options);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, Report(3, 1));
  EXPECT_EQ(result.standardError, "in.dat:3: " +
                                      LongLine(static_cast<std::uint64_t>(hole) + 3, 4300001, 4300000,
                                               "the line holds a NUL byte, which is not text") +
                                      "\n" + LeftOut(1) + Wrote(1, 2));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"),
            "1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000\n");
}

// An input of 4 GiB (sparse) whose conversion takes a while.
void WriteSlowInput(const ScratchDirectory& dir) {
  const int file = open((dir / "in.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  const std::string head = "# g\n1;2\n";
  const bool written = write(file, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                       ftruncate(file, off_t{1023} * 4300000) == 0;
  close(file);
  ASSERT_TRUE(written);
}

// A run stopped by a signal while its output is being written removes its
// temporary file and ends by that signal: every signal whose default ends
// a program and that can be caught, those from outside (a hang-up, an
// interrupt, a broken pipe, a file-size limit, a timer, the user's own)
// and those of faults.
TEST(ConverterProgram, SignalRemovesTheTemporaryFile) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX, SIGSEGV, SIGBUS, SIGABRT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const ScratchDirectory dir;
    WriteSlowInput(dir);
    const auto temporaryExists = [&dir] {
      for (const std::string& name : FilesIn(dir)) {
        if (name.rfind("in.dat.txt.", 0) == 0) {
          return true;
        }
      }
      return false;
    };
    bool signalled = false;
    const ProgramResult result =
        RunProgramAndSignal(ConverterPath(), {"in.dat"}, dir.Path(), temporaryExists, signalNumber, signalled);
    ASSERT_TRUE(signalled) << "the converter ended before its temporary file was seen: " << result.standardError;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler, to which a fault passes on, reports it
    // and exits with 1.
    const bool sanitizerEnds = signalNumber == SIGSEGV || signalNumber == SIGBUS;
#else
    const bool sanitizerEnds = false;
#endif
    if (!sanitizerEnds) {
      EXPECT_EQ(result.exitCode, -1);
      EXPECT_EQ(result.endingSignal, signalNumber);
    }
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat"}));
  }
}

// A file-size limit that the output reaches: the system's signal ends the
// run, the temporary file goes and an earlier output stays as it was.
TEST(ConverterProgram, FileSizeLimitLeavesNoTemporaryFile) {
  const ScratchDirectory dir;
  std::string input = "# g\n";
  for (int i = 0; i < 200000; ++i) {
    input += "1.5;2.5\n";
  }
  WriteWholeFile(dir / "in.dat", input);
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  // ulimit -f counts blocks of 512 bytes in a POSIX shell: 256 KiB, less
  // than the 3.6 MB output and more than the earlier one.
  const ProgramResult result =
      RunProgram("/bin/sh", {"-c", "ulimit -f 512 && exec \"$0\" in.dat", ConverterPath()}, dir.Path());
  EXPECT_EQ(result.endingSignal, SIGXFSZ) << result.exitCode << " " << result.standardError;
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "earlier output\n");
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt"}));
}

// Once the output is in place the run has done its work: a signal that
// lands then (here while the program waits for a key on a terminal) ends
// it with status 0, and the output stays complete.
TEST(ConverterProgram, SignalAfterTheOutputIsInPlaceEndsWithSuccess) {
  if (!TerminalsAvailable()) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  for (const int signalNumber : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const ScratchDirectory dir;
    WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
    bool stillWaiting = false;
    const ProgramResult result = RunProgramOnTerminalAndSignal(
        ConverterPath(), {"in.dat"}, dir.Path(), "Press Enter to continue . . .", signalNumber, stillWaiting);
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(result.endingSignal, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, Report(2, 1));
    EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", "in.dat.txt"}));
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory runs out while a polyline is held (the address space is limited
// to 40 MB and the polyline takes about 54 MB): the message says what was
// being done, nothing is written and no temporary file stays.
TEST(ConverterProgram, SaysWhatWasBeingDoneWhenMemoryRunsOut) {
  const ScratchDirectory dir;
  std::string input = "# a polyline of 3 million points\n";
  input.reserve(input.size() + 3000000 * 4);
  for (int i = 0; i < 3000000; ++i) {
    input += "1;2\n";
  }
  WriteWholeFile(dir / "in.dat", input);
  const ProgramResult result =
      RunProgram("/bin/sh", {"-c", "ulimit -v 40000 && exec \"$0\" in.dat", ConverterPath()}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  const std::string expected =
      "linesetconv: not enough memory to hold the polyline of in.dat line 1 while converting it (";
  EXPECT_EQ(result.standardError.substr(0, expected.size()), expected) << result.standardError;
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat"}));
}

// Memory grows with the largest polyline, not with the input: 52 MB of
// short polylines convert within 40 MB of address space.
TEST(ConverterProgram, ConvertsAnInputLargerThanItsAddressSpace) {
  const ScratchDirectory dir;
  std::string input;
  std::string expected = "100000\n";
  for (int g = 0; g < 100000; ++g) {
    input += "# g\n";
    for (int p = 0; p < 128; ++p) {
      input += "1;2\n";
    }
  }
  ASSERT_GT(input.size(), 50000000u);
  WriteWholeFile(dir / "in.dat", input);
  input.clear();
  const ProgramResult result =
      RunProgram("/bin/sh", {"-c", "ulimit -v 40000 && exec \"$0\" in.dat", ConverterPath()}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput, Report(100000 * 129, 100000));
  EXPECT_EQ(result.standardError, Wrote(100000, 100000 * 128));
}
#endif

// Output names of up to 255 characters, the most a name may have on these
// file systems: the temporary file's name is cut short to fit beside
// them, and nothing but the output stays.
TEST(ConverterProgram, OutputNamesOfUpTo255CharactersAreWritten) {
  for (const std::size_t length : {240u, 249u, 250u, 251u, 254u, 255u}) {
    SCOPED_TRACE(length);
    const ScratchDirectory dir;
    const std::string input(length - 4, 'f');
    WriteWholeFile(dir / input, "# g\n1;2\n");
    const ProgramResult named = RunProgram(ConverterPath(), {input}, dir.Path());
    EXPECT_EQ(named.exitCode, 0) << named.standardError;
    EXPECT_EQ(ReadWholeFile(dir / (input + ".txt")), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
    const std::string output(length, 'o');
    const ProgramResult given = RunProgram(ConverterPath(), {"--output", output, input}, dir.Path());
    EXPECT_EQ(given.exitCode, 0) << given.standardError;
    EXPECT_EQ(ReadWholeFile(dir / output), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{input, input + ".txt", output}));
  }
}

// Replacing a file as root, the output keeps the owner, group and
// permissions of the file it replaces, not root's.
TEST(ConverterProgram, ReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another owner";
  }
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  WriteWholeFile(dir / "in.dat.txt", "earlier output of the user's\n");
  ASSERT_EQ(chown((dir / "in.dat.txt").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / "in.dat.txt").c_str(), 0640), 0);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
  struct stat status {};
  ASSERT_EQ(stat((dir / "in.dat.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Sets the time of the file's last write `seconds` into the past.
void Age(const std::string& path, int seconds) {
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const struct timespec times[2] = {{status.st_atime - seconds, 0}, {status.st_mtime - seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The temporary file of a run killed outright (SIGKILL, which no handler
// sees) is removed by the next run for the same output, once nobody has
// written to it for a minute and no live run holds it. A file beside it
// that the user named like it, a fresh one, and one that a live process
// holds locked stay.
TEST(ConverterProgram, NextRunRemovesTheTemporaryFileOfAKilledRun) {
  const ScratchDirectory dir;
  WriteSlowInput(dir);
  std::string temporary;
  const auto temporaryExists = [&dir, &temporary] {
    for (const std::string& name : FilesIn(dir)) {
      if (name.rfind("in.dat.txt.", 0) == 0) {
        temporary = name;
        return true;
      }
    }
    return false;
  };
  bool signalled = false;
  const ProgramResult killed =
      RunProgramAndSignal(ConverterPath(), {"in.dat"}, dir.Path(), temporaryExists, SIGKILL, signalled);
  ASSERT_TRUE(signalled) << killed.standardError;
  ASSERT_EQ(killed.endingSignal, SIGKILL);
  ASSERT_EQ(FilesIn(dir), (std::vector<std::string>{"in.dat", temporary}));
  Age(dir / temporary, 120);

  // The user's own files: other suffixes, a name one letter short or long.
  const std::vector<std::string> users = {"in.dat.txt.backup", "in.dat.txt.partial-Ab12C", "in.dat.txt.partial-Ab12Cde",
                                          "in.dat.txt.partial-Ab_2Cd", "in.dat.txtpartial-Ab12Cd"};
  for (const std::string& name : users) {
    WriteWholeFile(dir / name, "the user's\n");
    Age(dir / name, 120);
  }
  // Written to within the last minute: a run that has just made its file.
  WriteWholeFile(dir / "in.dat.txt.partial-Fresh1", "a live run's\n");
  // Locked by a live process, however long ago it wrote.
  WriteWholeFile(dir / "in.dat.txt.partial-Locked", "a live run's\n");
  Age(dir / "in.dat.txt.partial-Locked", 120);
  const int held = open((dir / "in.dat.txt.partial-Locked").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_SETLK, &lock), 0);

  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  const ProgramResult next = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  close(held);
  EXPECT_EQ(next.exitCode, 0) << next.standardError;
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "1\n" + kGroupOfOne + "1.000000 2.000000\n");
  std::vector<std::string> expected = users;
  expected.insert(expected.end(),
                  {"in.dat", "in.dat.txt", "in.dat.txt.partial-Fresh1", "in.dat.txt.partial-Locked"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(dir), expected);
}

// A test process that dies while it runs a program (here a minute's sleep
// standing in for the converter) takes the program with it.
TEST(ConverterProgram, RunProgramsChildEndsWithTheTestProcess) {
  const ScratchDirectory dir;
  const pid_t testProcess = fork();
  ASSERT_GE(testProcess, 0);
  if (testProcess == 0) {
    tolvern_test::DieWithParent(getppid());
    RunProgram("/bin/sh", {"-c", "echo $$ > pid.part && mv pid.part pid && exec sleep 60"}, dir.Path());
    _exit(0);
  }
  pid_t program = 0;
  for (int i = 0; i < 1000 && program == 0; ++i) {
    std::ifstream file(dir / "pid");
    if (!(file >> program)) {
      program = 0;
      usleep(10000);
    }
  }
  kill(testProcess, SIGKILL);
  waitpid(testProcess, nullptr, 0);
  ASSERT_NE(program, 0) << "the program did not start";
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = !tolvern_test::StillRunning(program);
    usleep(10000);
  }
  EXPECT_TRUE(ended) << "the program outlived the test process that ran it";
  kill(program, SIGKILL);
}

}  // namespace
