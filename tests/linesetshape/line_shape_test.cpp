// The shaping of lines for the map: a table of cases for each step, the
// copies beyond the antimeridian, and a region of GMT's shorelines against
// the converter input saved for it.
#include "line_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "display/map_frame.h"
#include "display/map_window.h"

namespace {

using line_shape::InputForm;
using line_shape::ShapeOptions;

// Each case goes through the whole shaping path and comes back as text, so headers, point order
// and decimals are all part of what is compared. The counts that ShapeLines returns are dropped
// here; CountsWhatItWrites checks them.
std::string Shaped(const std::string& input, InputForm form, const ShapeOptions& options) {
  line_shape::StringSink out;
  line_shape::ShapeLines(input, form, options, out);
  return out.Text();
}

// Sets the three limits that the cutting cases vary; the region keeps its default. The order of
// the arguments matters, since the two numbers convert into each other without an error.
ShapeOptions With(std::uint32_t maxPoints, double maxSpan, bool join) {
  ShapeOptions options;
  // Counts the points of one polyline, shared ends included: with 3, a line of five points becomes
  // points 1 to 3 and points 3 to 5.
  options.maxPoints = maxPoints;
  // Measured in degrees on the box of a polyline, in longitude and latitude alike. With 1, the
  // points 10, 10.6, 11.2 and 11.5 are cut at 10.6, because 11.2 - 10 is 1.2; the rest spans 0.9
  // and stays whole.
  options.maxSpan = maxSpan;
  options.join = join;
  return options;
}

// One row of the table. The rows are filled by position, so a new field belongs at the end or
// every row must change. The expected text is the complete output, with polylines numbered from 0
// and six decimals per coordinate.
struct ShapeCase {
  const char* what;
  InputForm form;
  ShapeOptions options;
  const char* input;
  const char* expected;
};

// The rows copy this object while the table is being initialised, so it must stay defined above
// the table. Rows that use it rely on joining being on by default.
const ShapeOptions kDefault{};
constexpr InputForm kGmt = InputForm::kGmtSegments;
constexpr InputForm kPoints = InputForm::kConverterInput;

// The east edge may lie beyond 180, which is how a region spans the antimeridian: 170 to 190 also
// takes in a line at -175, because -175 + 360 is 185.
ShapeOptions InRegion(double west, double east, double south, double north) {
  ShapeOptions options;
  options.region = {west, east, south, north};
  return options;
}

// clang-format off
const ShapeCase kShapeCases[] = {
    // join: the shared point once
    {"pieces that meet end to start are joined", kGmt, kDefault,
     "> a\n1\t1\n1.5\t1\n> b\n1.5\t1\n2\t1.25\n",
     "# 0\n1.000000;1.000000\n1.500000;1.000000\n2.000000;1.250000\n"},
    {"without joining GMT's pieces stay apart", kGmt, With(200, 2, false),
     "> a\n1\t1\n1.5\t1\n> b\n1.5\t1\n2\t1.25\n",
     "# 0\n1.000000;1.000000\n1.500000;1.000000\n# 1\n1.500000;1.000000\n2.000000;1.250000\n"},
    {"a piece is joined to the latest piece that starts on its end", kGmt, kDefault,
     "> a\n1\t1\n2\t2\n> b\n2\t2\n3\t2\n> c\n2\t2\n2\t3\n",
     "# 0\n1.000000;1.000000\n2.000000;2.000000\n2.000000;3.000000\n# 1\n2.000000;2.000000\n3.000000;2.000000\n"},
    {"pieces meet by the text of the point, not its value", kGmt, kDefault,
     "> a\n1\t1\n1.5\t1\n> b\n1.50\t1\n2\t1\n",
     "# 0\n1.000000;1.000000\n1.500000;1.000000\n# 1\n1.500000;1.000000\n2.000000;1.000000\n"},
    {"a closed ring cut into two pieces comes back as one closed line", kGmt, kDefault,
     "> a\n1\t1\n1.5\t1\n1.5\t1.5\n> b\n1.5\t1.5\n1\t1.5\n1\t1\n",
     "# 0\n1.000000;1.000000\n1.500000;1.000000\n1.500000;1.500000\n1.000000;1.500000\n1.000000;1.000000\n"},
    {"open chains come before rings, whatever the order of the pieces", kGmt, kDefault,
     "> r1\n5\t5\n5.5\t5\n> r2\n5.5\t5\n5\t5.5\n5\t5\n> open\n1\t1\n1.5\t1\n",
     "# 0\n1.000000;1.000000\n1.500000;1.000000\n# 1\n5.000000;5.000000\n5.500000;5.000000\n5.000000;5.500000\n5.000000;5.000000\n"},
    {"points before the first '>' form a line; '#' lines and one-field lines are skipped", kGmt, kDefault,
     "1\t1\n# comment\n7\n2\t1\n",
     "# 0\n1.000000;1.000000\n2.000000;1.000000\n"},
    // the cut across +-180: on the meridian, never at 0/0
    {"an eastward edge across the antimeridian ends on it and resumes on the other side", kGmt, kDefault,
     "> a\n179.5\t10\n-179.5\t12\n",
     "# 0\n179.500000;10.000000\n180.000000;11.000000\n# 1\n-180.000000;11.000000\n-179.500000;12.000000\n"},
    {"a westward crossing written with longitudes beyond 180 is folded and cut", kGmt, kDefault,
     "> a\n181\t-20\n179\t-22\n",
     "# 0\n-179.000000;-20.000000\n-180.000000;-21.000000\n# 1\n180.000000;-21.000000\n179.000000;-22.000000\n"},
    {"a crossing at the equator is cut on 180, not at (0, 0)", kPoints, kDefault,
     "#\n179;-1\n-179;1\n",
     "# 0\n179.000000;-1.000000\n180.000000;0.000000\n# 1\n-180.000000;0.000000\n-179.000000;1.000000\n"},
    // the (0, 0) nudge and repeated points
    {"a point at (0, 0), the gap marker, moves a millionth of a degree east", kGmt, kDefault,
     "> a\n-0.5\t0\n0\t0\n0.5\t-0.0000001\n",
     "# 0\n-0.500000;0.000000\n0.000001;0.000000\n0.500000;-0.000000\n"},
    {"a point that prints as -0, -0 is moved too", kPoints, kDefault,
     "#\n-0.0000001;-0.0000004\n1;1\n",
     "# 0\n0.000001;-0.000000\n1.000000;1.000000\n"},
    {"repeated points are dropped; one-point and empty pieces leave nothing", kGmt, With(200, 2, false),
     "> a\n> b\n3\t3\n> c\n4\t4\n4.0000001\t4\n4.5\t4\n> d\n",
     "# 0\n4.000000;4.000000\n4.500000;4.000000\n"},
    // --max-points and --max-span
    {"max points cuts a line into polylines that share their end points", kGmt, With(3, 2, true),
     "> a\n1\t1\n1.1\t1\n1.2\t1\n1.3\t1\n1.4\t1\n",
     "# 0\n1.000000;1.000000\n1.100000;1.000000\n1.200000;1.000000\n# 1\n1.200000;1.000000\n1.300000;1.000000\n1.400000;1.000000\n"},
    {"max span cuts before a box would grow wider than the span", kGmt, With(200, 1, true),
     "> a\n10\t1\n10.6\t1\n11.2\t1\n11.5\t1.2\n",
     "# 0\n10.000000;1.000000\n10.600000;1.000000\n# 1\n10.600000;1.000000\n11.200000;1.000000\n11.500000;1.200000\n"},
    {"max span applies to latitude too", kPoints, With(200, 1, false),
     "#\n1;10\n1;10.8\n1.1;11.5\n",
     "# 0\n1.000000;10.000000\n1.000000;10.800000\n# 1\n1.000000;10.800000\n1.100000;11.500000\n"},
    {"a single edge longer than the span still forms a polyline", kGmt, With(200, 1, true),
     "> a\n10\t1\n13\t1\n",
     "# 0\n10.000000;1.000000\n13.000000;1.000000\n"},
    // the region
    {"polylines whose box misses the region are left out, also across the antimeridian", kGmt,
     InRegion(170, 190, 50, 70),
     "> in\n175\t60\n176\t60\n> wrapped\n-175\t60\n-176\t60\n> south\n175\t40\n176\t40\n> west\n100\t60\n101\t60\n",
     "# 0\n175.000000;60.000000\n176.000000;60.000000\n# 1\n-175.000000;60.000000\n-176.000000;60.000000\n"},
    // the converter's input
    {"'#' lines open polylines; points are lon;lat", kPoints, With(200, 2, false),
     "# first\n1;1\n2;1.5\n#\n3;3\n4;4\n",
     "# 0\n1.000000;1.000000\n2.000000;1.500000\n# 1\n3.000000;3.000000\n4.000000;4.000000\n"},
    {"a word that only starts with '#' is a point, as the converter reads it; blank lines are skipped", kPoints,
     With(200, 2, false), "# a\n1;1\n\n2;2\n#x;1.5\n",
     "# 0\n1.000000;1.000000\n2.000000;2.000000\n0.000000;1.500000\n"},
    {"a user's line is cut by max points, max span and the antimeridian", kPoints, With(3, 5, false),
     "#\n170;1\n171;1\n172;1\n179;1\n-179;1\n",
     "# 0\n170.000000;1.000000\n171.000000;1.000000\n172.000000;1.000000\n# 1\n172.000000;1.000000\n179.000000;1.000000\n180.000000;1.000000\n# 2\n-180.000000;1.000000\n-179.000000;1.000000\n"},
    {"carriage returns and text after a second ';' change nothing", kPoints, kDefault,
     "# a\r\n1;1\r\n2;2;junk\r\n",
     "# 0\n1.000000;1.000000\n2.000000;2.000000\n"},
};
// clang-format on

TEST(LineShape, ShapesEachCase) {
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
  // description tells which one failed. The antimeridian rows can be checked by hand: from
  // 179.5;10 to -179.5;12 is one degree eastward, 180 lies halfway, so both sides of the cut get
  // latitude 11.
  for (const ShapeCase& shapeCase : kShapeCases) {
    EXPECT_EQ(Shaped(shapeCase.input, shapeCase.form, shapeCase.options), shapeCase.expected) << shapeCase.what;
  }
}

// The first piece ends on 2;2 and the second starts on 5;5, so joining finds nothing to merge and
// the span of 10 cuts nothing. That leaves two polylines with 2 + 3 points.
TEST(LineShape, CountsWhatItWrites) {
  line_shape::StringSink out;
  const line_shape::ShapeCounts counts =
      line_shape::ShapeLines("> a\n1\t1\n2\t2\n> b\n5\t5\n6\t6\n7\t7\n", kGmt, With(200, 10, true), out);
  EXPECT_EQ(counts.polylines, 2U);
  EXPECT_EQ(counts.points, 5U);
}

// No shaped edge spans more than 180 degrees of longitude, and no point is
// (0, 0), for lines that wander around the globe.
TEST(LineShape, NoEdgeCrossesTheMapAndNoPointIsTheGapMarker) {
  // The converter's form opens a polyline with a '#' line, so all 2000 points below belong to one
  // line that only the shaping may cut.
  std::string input = "#\n";
  double x = 170.0;
  for (int k = 0; k < 2000; ++k) {
    // Seven steps add up to -23.5 + 6 * 11.25 = 44 degrees, so the line drifts eastward and
    // circles the globe more than 34 times, with a step back west in each round of seven.
    x += (k % 7 == 0) ? -23.5 : 11.25;
    // No step is longer than 23.5 degrees, so a single turn of 360 brings x back into range. At k
    // = 3, for example, 169 + 11.25 = 180.25 becomes -179.75.
    if (x > 180.0) {
      x -= 360.0;
    }
    if (x < -180.0) {
      x += 360.0;
    }
    // The latitude climbs from -3 to 3 in half degrees and starts over after 13 points, out of
    // step with the seven-step longitude pattern, so crossings fall on varying latitudes, with 0
    // among the values.
    input += std::to_string(x) + ";" + std::to_string((k % 13) * 0.5 - 3.0) + "\n";
  }
  // Both points of this second line print as 0;0 at six decimals, so the check below would fail on
  // either one if it were written unmoved.
  input += "#\n0;0\n0.0000001;0\n";
  // The span of 30 is wider than the longest step of 23.5, so cuts for width fall between points,
  // and the limit of 50 points applies as well.
  const std::string shaped = Shaped(input, kPoints, With(50, 30, false));
  std::istringstream lines(shaped);
  std::string line;
  // Holds a usable longitude only while inLine is true; the starting 0 is never compared.
  double lastX = 0.0;
  bool inLine = false;
  while (std::getline(lines, line)) {
    // A header ends the previous polyline. The jump from 180 at the end of one polyline to -180 at
    // the start of the next is a gap and not an edge, so it must not be measured.
    if (line.rfind("# ", 0) == 0) {
      inLine = false;
      continue;
    }
    const double px = line_shape::LeadingNumber(line.substr(0, line.find(';')));
    const double py = line_shape::LeadingNumber(line.substr(line.find(';') + 1));
    // The comparison also catches -0.000000, because negative zero equals zero.
    EXPECT_FALSE(px == 0.0 && py == 0.0) << line;
    EXPECT_GE(px, -180.0);
    EXPECT_LE(px, 180.0);
    if (inLine) {
      // An edge left uncut between 169 and -179.75 would show up here as 348.75 degrees.
      EXPECT_LE(std::abs(px - lastX), 180.0) << line;
    }
    lastX = px;
    inLine = true;
  }
}

// The input is text that has already been shaped. The expected text starts with the originals,
// their digits unchanged, followed by the copies, whose longitudes are printed anew with six
// decimals while the latitudes keep their text.
struct CopyCase {
  const char* what;
  const char* input;
  const char* expected;
  std::uint64_t copies;
};

// clang-format off
const CopyCase kCopyCases[] = {
    {"a polyline far from 180 is written once", "# 0\n10.5;1.5\n11;2\n", "# 0\n10.5;1.5\n11;2\n", 0},
    {"one east of -180 again at +360, one west of 180 again at -360, after the originals",
     "# 0\n-179.5;65.5\n-178.25;66\n# 1\n10;10\n11;11\n# 0\n177;-17.8\n180;-18\n",
     "# 0\n-179.5;65.5\n-178.25;66\n# 1\n10;10\n11;11\n# 0\n177;-17.8\n180;-18\n# 3\n180.500000;65.5\n181.750000;66\n# 4\n-183.000000;-17.8\n-180.000000;-18\n", 2},
    {"a polyline reaching the reach exactly is copied, one short of it not",
     "# 0\n-177;1\n-176;1\n# 1\n175;1\n175.999999;1\n",
     "# 0\n-177;1\n-176;1\n# 1\n175;1\n175.999999;1\n# 2\n183.000000;1\n184.000000;1\n", 1},
    {"the last line gains its line feed", "# 0\n179;1\n180;2", "# 0\n179;1\n180;2\n# 1\n-181.000000;1\n-180.000000;2\n", 1},
};
// clang-format on

TEST(LineShape, CopiesWhatTheWidestViewReachesAcrossTheAntimeridian) {
  for (const CopyCase& copyCase : kCopyCases) {
    line_shape::StringSink out;
    // The result is the number of polylines added. Copies are numbered on from the count of
    // originals, not from their headers: three originals headed 0, 1 and 0 are followed by # 3. A
    // line starting at -179.5 comes back at 180.5, and one starting at 177 at -183.
    EXPECT_EQ(line_shape::AddAntimeridianCopies(copyCase.input, out), copyCase.copies) << copyCase.what;
    EXPECT_EQ(out.Text(), copyCase.expected) << copyCase.what;
  }
}

TEST(LineShape, TheReachIsTheWidestViewOfTheDisplay) {
  // Compared with the display's own constants instead of a literal, so a change to the widest
  // range or the view box cannot leave the copies behind unnoticed.
  EXPECT_EQ(line_shape::AntimeridianReach(), map_window::kWidestRange * map_frame::kViewBoxReach);
  // A product of zero would satisfy the equality above while leaving no reach at all.
  EXPECT_GT(line_shape::AntimeridianReach(), 0.0);
}

// Leading blanks and one sign are accepted, reading stops at the first character that does not
// fit, and text without a number gives 0. This is why a carriage return after a coordinate is
// harmless and why the point "#x;1.5" lands on longitude 0.
TEST(LineShape, ReadsLeadingNumbersAsTheCLibraryDoes) {
  // clang-format off
  const struct { const char* text; double value; } cases[] = {
      {"1.5", 1.5}, {"  -2.25", -2.25}, {"+3", 3.0}, {"4abc", 4.0}, {"abc", 0.0}, {"", 0.0},
      {"1e2", 100.0}, {".5", 0.5}, {"-0", -0.0}, {"+-1", 0.0}, {"7\r", 7.0},
  };
  // clang-format on
  for (const auto& number : cases) {
    EXPECT_EQ(line_shape::LeadingNumber(number.text), number.value) << number.text;
  }
}

// Reads in binary mode so that the comparison is byte for byte. ASSERT cannot be used in a
// function that returns a value, so a file that does not open is recorded as a failure and an
// empty text is returned.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVERN_SHAPE_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// GMT's low-resolution shorelines of the Bering Strait (gmt coast
// -R165/195/55/70 -Dl -W -M), and the converter input that make-data's
// options give for them, before and after the copies.
TEST(LineShape, ShapesARegionOfGmtShorelinesAsSaved) {
  ShapeOptions options;
  // East is given as 195 to keep the range rising across the antimeridian; it stands for -165. All
  // other options keep their defaults, so a changed default shows up against the saved files.
  options.region = {165.0, 195.0, 55.0, 70.0};
  line_shape::StringSink shaped;
  line_shape::ShapeLines(Fixture("bering-l.gmt"), kGmt, options, shaped);
  EXPECT_EQ(shaped.Text(), Fixture("bering-l.shaped"));
  line_shape::StringSink copied;
  // The copies are made from the text just shaped, not from the saved file, so a shaping error can
  // make the checks below fail too. Look at the first mismatch first.
  EXPECT_EQ(line_shape::AddAntimeridianCopies(shaped.Text(), copied), 25U);
  EXPECT_EQ(copied.Text(), Fixture("bering-l.copied"));
}

}  // namespace
