// The linesetconv program end to end: input file in, output file, standard
// output, standard error and exit code out.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// Standard output of a run that read `lines` lines and `groups` groups of
// the input "in.dat" and released its store.
std::string Report(int lines, int groups) {
  std::string text = "in.dat\n\n\nData num_ : " + std::to_string(lines) + " " + std::to_string(groups) + "\n\n";
  if (lines > 0) text += "Free Memory ...\n";
  return text;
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
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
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
  EXPECT_EQ(result.standardError, c.standardError);
  ASSERT_TRUE(FileExists(dir / "in.dat.txt"));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), c.output);
  EXPECT_FALSE(FileExists(dir / "in.dat.txt.partial"));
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
        // Points above the first group line are rewritten but in no header.
        ConversionCase{"points above the first group", "5;6\n-7;8\n# g\n1;2\n",
                       "1\n5.000000 6.000000\n-7.000000 8.000000\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(4, 1)},
        // Only points: no header at all.
        ConversionCase{"no group line", "5;6\n", "0\n5.000000 6.000000\n", Report(1, 0)},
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
        // x;  and  ;y : the missing side reads as 0.
        ConversionCase{"empty fields", "# g\n4;\n;-3\n",
                       "1\n0 0.000000 -3.000000 4.000000 0.000000 2\n4.000000 0.000000\n0.000000 -3.000000\n",
                       Report(3, 1)},
        // A point line with no ';' is reported and left out of the output
        // and of its group's count.
        ConversionCase{"point without separator", "# g\n1 2\n3;4\n",
                       "1\n0 3.000000 4.000000 3.000000 4.000000 1\n3.000000 4.000000\n", Report(2, 1),
                       "linesetconv: in.dat:2: point line without ';' has no second number; left out of the "
                       "output\n"},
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
        // A piece border inside a number: the first piece ends in "12;",
        // the second piece "34" has no ';' and is reported.
        ConversionCase{"piece border in a point", "# g\n" + Spaces(1020) + "12;34\n",
                       "1\n0 12.000000 0.000000 12.000000 0.000000 1\n12.000000 0.000000\n", Report(2, 1),
                       "linesetconv: in.dat:2: point line without ';' has no second number; left out of the "
                       "output\n"},
        // The text of a line ends at a NUL byte.
        ConversionCase{"NUL byte", std::string("# g\n1;2\0;9\n", 11), "1\n" + kGroupOfOne + "1.000000 2.000000\n",
                       Report(2, 1)},
        // A rewritten line of exactly 255 characters still fits.
        ConversionCase{"longest line that fits", "1e120;1e119\n", "0\n" + Fixed(1e120) + " " + Fixed(1e119) + "\n",
                       Report(1, 0)},
        // Infinities and NaN pass through as "%f" writes them; a NaN in the
        // box only when the group's last point holds it.
        ConversionCase{"non-finite values", "# g\ninf;-nan\n-INFINITY;2\n# h\n1;5\nnan;-3\n",
                       "2\n0 -inf 2.000000 inf 2.000000 2\ninf -nan\n-inf 2.000000\n"
                       "1 nan -3.000000 nan 5.000000 2\n1.000000 5.000000\nnan -3.000000\n",
                       Report(6, 2)}),
    CaseName<ConversionCase>);

struct RefusalCase {
  const char* what;
  std::string input;
  std::string standardOutput;
  std::string standardError;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused input leaves an earlier output file as it was and no
// temporary file.
TEST_P(Refusal, FailsAndLeavesTheOldOutput) {
  const RefusalCase& c = GetParam();
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", c.input);
  WriteWholeFile(dir / "in.dat.txt", "earlier output\n");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, c.standardOutput);
  EXPECT_EQ(result.standardError, c.standardError);
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), "earlier output\n");
  EXPECT_FALSE(FileExists(dir / "in.dat.txt.partial"));
}

INSTANTIATE_TEST_SUITE_P(
    Converter, Refusal,
    ::testing::Values(
        // One character more than fits a 256-byte line buffer.
        RefusalCase{"point line too long", "1;2\n1e120;1e120\n", Report(2, 0),
                    "linesetconv: in.dat:2: the rewritten line would have 256 characters, more than 255; its "
                    "values are out of range\n"},
        // Long numbers without an exponent (125 nines each).
        RefusalCase{"long digits", "1;2\n" + std::string(125, '9') + ";" + std::string(125, '9') + "\n",
                    Report(2, 0),
                    "linesetconv: in.dat:2: the rewritten line would have 266 characters, more than 255; its "
                    "values are out of range\n"},
        // The points fit, the header with four such extremes does not.
        RefusalCase{"header too long", "1;1\n# g\n1e60;1e60\n", Report(3, 1),
                    "linesetconv: in.dat:2: the rewritten line would have 276 characters, more than 255; its "
                    "values are out of range\n"}),
    CaseName<RefusalCase>);

// The cases "longest line that fits" and "point line too long" sit on
// either side of the limit.
TEST(ConverterProgram, LengthCasesSitAtTheLimit) {
  EXPECT_EQ((Fixed(1e120) + " " + Fixed(1e119) + "\n").size(), 255u);
  EXPECT_EQ((Fixed(1e120) + " " + Fixed(1e120) + "\n").size(), 256u);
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
  EXPECT_EQ(result.standardError, "");
  const ProgramResult usage = RunProgram(ConverterPath(), {}, dir.Path(), options);
  EXPECT_EQ(usage.exitCode, 2);
}

// On a terminal the program waits for a line before it ends; its prompt
// goes to standard error, so standard output keeps its exact report.
TEST(ConverterProgram, WaitsForALineOnATerminal) {
  if (!TerminalsAvailable()) GTEST_SKIP() << "no pseudo-terminals here";
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  bool stillWaiting = false;
  const std::string prompt = "Press Enter to continue . . .";
  const ProgramResult result = RunProgramOnTerminal(ConverterPath(), {"in.dat"}, dir.Path(), prompt, "\n", stillWaiting);
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, prompt);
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
  EXPECT_EQ(result.standardError.rfind("usage: linesetconv INPUT\n", 0), 0u) << result.standardError;
}

TEST(ConverterProgram, RefusesAnInputNameWithoutRoomForTheSuffix) {
  const ScratchDirectory dir;
  // 300 characters of path to a real, valid input in nested folders.
  std::string name;
  while (name.size() + 61 < 290) name += std::string(60, 'd') + "/";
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
  WriteWholeFile(dir / name, "1;2\n");
  const ProgramResult result = RunProgram(ConverterPath(), {name}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(ReadWholeFile(dir / (name + ".txt")), "0\n1.000000 2.000000\n");
}

TEST(ConverterProgram, OutputNameTakenByAFolderFails) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  std::filesystem::create_directory(dir / "in.dat.txt");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, Report(2, 1));
  EXPECT_EQ(result.standardError, "linesetconv: cannot write the output file in.dat.txt: Is a directory\n");
  EXPECT_FALSE(FileExists(dir / "in.dat.txt.partial"));
}

TEST(ConverterProgram, TemporaryNameTakenByAFolderFails) {
  const ScratchDirectory dir;
  WriteWholeFile(dir / "in.dat", "# g\n1;2\n");
  std::filesystem::create_directory(dir / "in.dat.txt.partial");
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError, "linesetconv: cannot create the output file in.dat.txt.partial: Is a directory\n");
  EXPECT_FALSE(FileExists(dir / "in.dat.txt"));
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
  if (result.exitCode == 126) GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardOutput, "locked/in.dat\n\n\nData num_ : 2 1\n\nFree Memory ...\n");
  EXPECT_EQ(result.standardError,
            "linesetconv: cannot create the output file locked/in.dat.txt.partial: Permission denied\n");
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
      if (p == 0 || x < xmin) xmin = x;
      if (p == 0 || x > xmax) xmax = x;
      if (p == 0 || y < ymin) ymin = y;
      if (p == 0 || y > ymax) ymax = y;
    }
    expectedBody += std::to_string(g) + " " + Fixed(xmin) + " " + Fixed(ymin) + " " + Fixed(xmax) + " " +
                    Fixed(ymax) + " " + std::to_string(points) + "\n" + body;
  }
  WriteWholeFile(dir / "in.dat", input);
  const ProgramResult result = RunProgram(ConverterPath(), {"in.dat"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, Report(lines, groups));
  EXPECT_EQ(ReadWholeFile(dir / "in.dat.txt"), std::to_string(groups) + "\n" + expectedBody);
}

}  // namespace
