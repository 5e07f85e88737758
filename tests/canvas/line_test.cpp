/*
 * Checks DrawLine against pictures written out row by row, against a pair of crossing diagonals
 * and a packed colour value, and against the line's arithmetic on 3000 random lines. Each test
 * draws into a GuardedCanvas, whose memory starts as one marker word, and reads that memory back,
 * so that stray writes can be seen as well as missing pixels. The picture cases share one
 * parameterised test, which sizes its canvas from the expected picture. The random test compares
 * the written pixels with a closed form and with SteppedLinePixels, two separate ways of working
 * out the same line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/primitives.h"
#include "canvas_test_support.h"

namespace {

using canvas_test::GuardedCanvas;
using canvas_test::kInk;
using Picture = std::vector<std::string>;

// `expected` needs at least one row, because its first row gives the width, and rows of equal
// length, because GuardedCanvas::Picture returns every row at the full canvas width.
struct LineCase {
  const char* what;
  std::int32_t x0, y0, x1, y1;
  Picture expected;  // the whole canvas, its size taken from the picture
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. With it a failing case is shown by its description instead of a dump of its bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class DrawLinePicture : public testing::TestWithParam<LineCase> {};

TEST_P(DrawLinePicture, WritesExactlyThePixelsOfThePicture) {
  const LineCase& c = GetParam();
  const auto width = static_cast<std::int32_t>(c.expected.front().size());
  const auto height = static_cast<std::int32_t>(c.expected.size());
  // Padding beyond the width shows any write that wraps past a row end.
  GuardedCanvas target(width, height, width + 3);
  DrawLine(target.canvas(), c.x0, c.y0, c.x1, c.y1, kInk);
  EXPECT_EQ(target.Picture(), c.expected) << c.what;
  EXPECT_TRUE(target.OutsideImageUntouched()) << c.what;
}

// The pictures follow the offset formula of the random test below. For (6,0) to (0,2) the minor
// offset of pixel k is ((k + 1) * 2 - 1) / 6, which gives 0, 0, 0, 1, 1, 1, 2: three pixels on row
// 0, three on row 1 and one on row 2. The last argument turns each description into the test's
// name, and googletest demands unique names, so two descriptions must not have the same letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinePicture,
    testing::Values(
        LineCase{"a single point", 3, 3, 3, 3, {".....", ".....", ".....", "...#.", "....."}},
        LineCase{"shallow: the minor step comes only at the last pixel",
                 0,
                 0,
                 10,
                 1,
                 {"##########..", "..........#.", "............"}},
        LineCase{
            "the same line given from its lower end", 10, 1, 0, 0, {"##########..", "..........#.", "............"}},
        LineCase{"x-major just off the diagonal",
                 0,
                 0,
                 10,
                 9,
                 {"#..........", ".#.........", "..#........", "...#.......", "....#......", ".....#.....",
                  "......#....", ".......#...", "........##.", "..........#"}},
        LineCase{"y-major just off the diagonal",
                 0,
                 0,
                 9,
                 10,
                 {"#.........", ".#........", "..#.......", "...#......", "....#.....", ".....#....", "......#...",
                  ".......#..", "........#.", "........#.", ".........#"}},
        LineCase{"the exact diagonal",
                 0,
                 0,
                 7,
                 7,
                 {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
        LineCase{"the anti-diagonal, moving left",
                 7,
                 0,
                 0,
                 7,
                 {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        LineCase{"a row traced leftwards",
                 15,
                 5,
                 0,
                 5,
                 {"................", "................", "................", "................", "................",
                  "################", "................"}},
        LineCase{"a column", 2, 4, 2, 0, {"..#..", "..#..", "..#..", "..#..", "..#.."}},
        LineCase{"steep, leaning left", 4, 0, 1, 6, {"....#", "....#", "...#.", "...#.", "..#..", "..#..", ".#..."}},
        LineCase{"shallow, leaning left, asymmetric", 6, 0, 0, 2, {"....###", ".###...", "#......"}}),
    [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

// With an even side the diagonals never share a pixel, since i = 15 - i has no whole solution, so
// the expected set holds 32 pixels.
TEST(DrawLine, FillsTheLongDiagonalsOfA16By16Canvas) {
  GuardedCanvas target(16, 16, 19);
  DrawLine(target.canvas(), 0, 0, 15, 15, kInk);
  DrawLine(target.canvas(), 15, 0, 0, 15, kInk);
  canvas_test::PixelSet expected;
  for (std::int64_t i = 0; i < 16; ++i) {
    expected.emplace(i, i);
    expected.emplace(15 - i, i);
  }
  EXPECT_EQ(target.InkedPixels(), expected);
  EXPECT_TRUE(target.OutsideImageUntouched());
}

TEST(DrawLine, WritesTheColourWordUnchanged) {
  GuardedCanvas target(4, 1);
  DrawLine(target.canvas(), 0, 0, 3, 0, PackColour(0xFE, 0x01, 0x80));
  for (std::int32_t x = 0; x < 4; ++x) {
    // The three channels sit in the low 24 bits, first argument highest, and the top byte is 0.
    // Three different values make a swapped channel show.
    EXPECT_EQ(target.At(x, 0), 0x00FE0180u);
  }
}

// The line's stated properties, on many random lines of a canvas with row
// padding, checked on what DrawLine actually wrote.
TEST(DrawLine, RandomLinesHaveTheStatedProperties) {
  constexpr std::int32_t kWidth = 97;
  constexpr std::int32_t kHeight = 61;
  // The fixed seed makes a failing line come back on every run. The four coordinates are drawn in
  // separate statements, which fixes the order in which they use up the sequence.
  canvas_test::Random random(20240611);
  for (int line = 0; line < 3000; ++line) {
    const auto x0 = static_cast<std::int32_t>(random.Between(0, kWidth - 1));
    const auto y0 = static_cast<std::int32_t>(random.Between(0, kHeight - 1));
    // Every fourth line is short, where rounding matters most.
    const std::int64_t reach = line % 4 == 0 ? 3 : kWidth;
    // Clamping keeps the far end on the canvas, so that the whole line is visible and none of its
    // pixels may be missing from the count below. From x0 = 95 a reach of +3 gives 98, which
    // becomes 96.
    const auto x1 =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(x0 + random.Between(-reach, reach), 0, kWidth - 1));
    const auto y1 =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(y0 + random.Between(-reach, reach), 0, kHeight - 1));
    SCOPED_TRACE(testing::Message() << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");

    GuardedCanvas target(kWidth, kHeight, kWidth + 2);
    DrawLine(target.canvas(), x0, y0, x1, y1, kInk);
    ASSERT_TRUE(target.OutsideImageUntouched());
    const canvas_test::PixelSet written = target.InkedPixels();

    // Walked from the end with the smaller y.
    const bool swap = y0 > y1;
    // The direction matters because the rounding is not symmetric. Walked from (0,0), the line to
    // (10,1) has ten pixels on row 0 and one on row 1; walked from (10,1) it would be the other
    // way round. Ends with equal y keep the order in which they were given.
    const std::int64_t startX = swap ? x1 : x0;
    const std::int64_t startY = swap ? y1 : y0;
    const std::int64_t endX = swap ? x0 : x1;
    const std::int64_t endY = swap ? y0 : y1;
    const std::int64_t dx = std::abs(endX - startX);
    const std::int64_t dy = endY - startY;
    // An exact diagonal counts as y-major. The choice makes no difference there, because with
    // minor equal to major the offset of pixel k is k itself.
    const bool xMajor = dx > dy;
    const std::int64_t major = std::max(dx, dy);
    const std::int64_t minor = std::min(dx, dy);
    const std::int64_t sx = endX < startX ? -1 : 1;

    ASSERT_EQ(static_cast<std::int64_t>(written.size()), major + 1);
    EXPECT_TRUE(written.count({startX, startY}));
    EXPECT_TRUE(written.count({endX, endY}));
    // Pixel k: one step along the major axis per pixel, the minor offset
    // from its closed form, towards the far end. With major + 1 pixels in
    // all, these are all of them.
    for (std::int64_t k = 0; k <= major; ++k) {
      // A minor of 0 needs its own case: a single point would divide by zero, and a line of one
      // step along an axis would get -1 / 1 = -1 at k = 0. Otherwise the offset runs from 0 to
      // exactly `minor` at k = major. For 10 by 9 it is 80 / 10 = 8 at k = 8, 89 / 10 = 8 at k = 9
      // and 98 / 10 = 9 at k = 10.
      const std::int64_t offset = minor == 0 ? 0 : ((k + 1) * minor - 1) / major;
      const std::int64_t x = xMajor ? startX + sx * k : startX + sx * offset;
      const std::int64_t y = xMajor ? startY + offset : startY + k;
      ASSERT_TRUE(written.count({x, y})) << "pixel " << k;
      EXPECT_GE(x, std::min(startX, endX));
      EXPECT_LE(x, std::max(startX, endX));
      EXPECT_GE(y, startY);
      EXPECT_LE(y, endY);
    }
    // And the same pixels as stepping the error update one pixel at a time.
    const auto stepped = canvas_test::SteppedLinePixels(x0, y0, x1, y1);
    EXPECT_EQ(written, canvas_test::PixelSet(stepped.begin(), stepped.end()));
  }
}

}  // namespace
