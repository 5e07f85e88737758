/*
 * Checks that clipped drawing writes exactly the pixels of the unclipped line that fall on the
 * canvas. Hand-drawn pictures cover named cases; random lines are then compared with DrawLine on a
 * larger canvas and, where the ends lie too far out for that, with a closed-form reference that is
 * itself checked against pixel stepping. Rectangles are compared with DrawRect on a larger canvas.
 * The canvases under test are fenced, so a write outside the image fails too. The generators have
 * fixed seeds, so a failing line comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/clipped_line.h"
#include "canvas/primitives.h"
#include "canvas_test_support.h"

namespace {

using canvas_test::GuardedCanvas;
using canvas_test::kInk;
using canvas_test::PixelSet;
using canvas_test::Random;
using Picture = std::vector<std::string>;

// Between these ends a span is 2^32 - 1, which 32-bit signed arithmetic cannot hold.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The canvas takes its size from the expected picture, so that needs at least one row, and rows of
// equal length.
struct ClippedCase {
  const char* what;
  std::int32_t x0, y0, x1, y1;
  Picture expected;
};

// GoogleTest finds this function by its name and shows the description for a failing case instead
// of the raw bytes.
void PrintTo(const ClippedCase& c, std::ostream* out) { *out << c.what; }

class DrawLineClippedPicture : public testing::TestWithParam<ClippedCase> {};

TEST_P(DrawLineClippedPicture, WritesThePartInside) {
  const ClippedCase& c = GetParam();
  const auto width = static_cast<std::int32_t>(c.expected.front().size());
  const auto height = static_cast<std::int32_t>(c.expected.size());
  // Two padding words end each row, so a write just past the right edge shows instead of landing
  // in the next row.
  GuardedCanvas target(width, height, width + 2);
  DrawLineClipped(target.canvas(), c.x0, c.y0, c.x1, c.y1, kInk);
  EXPECT_EQ(target.Picture(), c.expected) << c.what;
  EXPECT_TRUE(target.OutsideImageUntouched()) << c.what;
}

// The pictures follow the rounding of the whole line, not of a line restarted at the edge. For
// (-6, 0) to (5, 3) the row at pixel k is ((k + 1) * 3 - 1) / 11: at x = 0, k is 6 and the row is
// 20 / 11 = 1; at x = 1 it is 23 / 11 = 2, and it becomes 3 only at x = 5. Test names are the
// descriptions without punctuation and must be unique, so two descriptions must not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineClippedPicture,
    testing::Values(
        ClippedCase{"both ends inside: DrawLine itself", 5, 0, 0, 2, {"....##", ".###..", "#....."}},
        ClippedCase{
            "the diagonal of the whole 32-bit plane", kMin, kMin, kMax, kMax, {"#.....", ".#....", "..#...", "...#.."}},
        ClippedCase{"full x range, one row down: the step comes at the last pixel",
                    kMin,
                    0,
                    kMax,
                    1,
                    {"######", "......", "......", "......"}},
        ClippedCase{"the same traced leftwards", kMax, 0, kMin, 1, {"######", "......", "......", "......"}},
        ClippedCase{"full y range, one column across", 0, kMin, 1, kMax, {"#.....", "#.....", "#.....", "#....."}},
        ClippedCase{"a row a million pixels out either side",
                    -1000000,
                    2,
                    1000000,
                    2,
                    {"......", "......", "######", "......"}},
        ClippedCase{"a column from far below to far above",
                    3,
                    1 << 30,
                    3,
                    -(1 << 30),
                    {"...#..", "...#..", "...#..", "...#.."}},
        ClippedCase{"entering across the left edge", -6, 0, 5, 3, {"......", "#.....", ".####.", ".....#"}},
        ClippedCase{"leaving across the bottom edge", 4, 2, 1, 9, {"......", "......", "....#.", "....#."}},
        ClippedCase{"touching only the bottom-right corner", 8, 0, 2, 6, {"......", "......", "......", ".....#"}},
        ClippedCase{"passing beside the canvas", -1, -5, -1, 8, {"......", "......", "......", "......"}},
        ClippedCase{"passing above the canvas", kMin, -1, kMax, -1, {"......", "......", "......", "......"}},
        ClippedCase{"a single point outside", 6, 1, 6, 1, {"......", "......", "......", "......"}}),
    [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

// Lines of a large canvas seen through a small one: the small canvas is a
// window at (originX, originY) of the large one, and the line is given in
// its coordinates, so its ends may lie anywhere around it.
TEST(DrawLineClipped, MatchesDrawLineOnALargeCanvasSeenThroughAWindow) {
  constexpr std::int32_t kSize = 300;
  Random random(5);
  for (int line = 0; line < 2000; ++line) {
    const auto width = static_cast<std::int32_t>(random.Between(1, 40));
    const auto height = static_cast<std::int32_t>(random.Between(1, 40));
    const auto pitch = static_cast<std::int32_t>(width + random.Between(0, 4));
    const auto originX = static_cast<std::int32_t>(random.Between(0, kSize - width));
    const auto originY = static_cast<std::int32_t>(random.Between(0, kSize - height));
    // Ends anywhere on the large canvas, or on and next to the window's edges.
    const auto pick = [&](std::int32_t origin, std::int32_t extent) {
      // A quarter of the picks aim at an edge and a quarter fall inside; values 2 and 3 both reach
      // the default, so half lie anywhere.
      switch (random.Between(0, 3)) {
        case 0: {
          // With origin 10 and extent 5 these are 9, 10, 14 and 15: just outside, first, last and
          // just beyond. The clamp keeps the end on the large canvas when the window touches its
          // border.
          const std::int64_t edges[] = {origin - 1, origin, origin + extent - 1, origin + extent};
          return static_cast<std::int32_t>(std::clamp<std::int64_t>(edges[random.Between(0, 3)], 0, kSize - 1));
        }
        case 1:
          return static_cast<std::int32_t>(random.Between(origin, origin + extent - 1));
        default:
          return static_cast<std::int32_t>(random.Between(0, kSize - 1));
      }
    };
    const std::int32_t x0 = pick(originX, width);
    const std::int32_t y0 = pick(originY, height);
    const std::int32_t x1 = pick(originX, width);
    const std::int32_t y1 = pick(originY, height);
    SCOPED_TRACE(testing::Message() << width << "x" << height << " pitch " << pitch << " at (" << originX << ", "
                                    << originY << "), line (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                                    << ")");

    GuardedCanvas whole(kSize, kSize);
    DrawLine(whole.canvas(), x0, y0, x1, y1, kInk);
    PixelSet expected;
    // Cutting the large picture to the window and shifting it gives the pixels the clipped call
    // must write.
    for (const auto& [x, y] : whole.InkedPixels()) {
      if (x >= originX && x < originX + width && y >= originY && y < originY + height) {
        expected.emplace(x - originX, y - originY);
      }
    }
    GuardedCanvas window(width, height, pitch);
    DrawLineClipped(window.canvas(), x0 - originX, y0 - originY, x1 - originX, y1 - originY, kInk);
    ASSERT_EQ(window.InkedPixels(), expected);
    ASSERT_TRUE(window.OutsideImageUntouched());
  }
}

// The test's two references agree: stepping the error update pixel by pixel
// and the closed form of the minor offset, on lines short enough to step.
TEST(DrawLineClipped, ReferencesAgreeOnLinesShortEnoughToStep) {
  Random random(11);
  for (int line = 0; line < 1000; ++line) {
    const auto x0 = static_cast<std::int32_t>(random.Between(-3000, 3000));
    const auto y0 = static_cast<std::int32_t>(random.Between(-3000, 3000));
    const auto x1 = static_cast<std::int32_t>(random.Between(-3000, 3000));
    const auto y1 = static_cast<std::int32_t>(random.Between(-3000, 3000));
    // Aim a fifth of them through the canvas's corner region so both
    // references see some pixels.
    const bool throughCanvas = line % 5 == 0;
    // The end mirrors the start about (10, 7.5), so the midpoint is on the 40 by 30 canvas
    // wherever the start lies: x0 = -3000 gives endX = 3020.
    const std::int32_t endX = throughCanvas ? -x0 + 20 : x1;
    const std::int32_t endY = throughCanvas ? -y0 + 15 : y1;
    PixelSet stepped;
    for (const auto& [x, y] : canvas_test::SteppedLinePixels(x0, y0, endX, endY)) {
      if (x >= 0 && x < 40 && y >= 0 && y < 30) {
        stepped.emplace(x, y);
      }
    }
    ASSERT_EQ(canvas_test::ClosedFormPixelsInside(x0, y0, endX, endY, 40, 30), stepped)
        << "(" << x0 << ", " << y0 << ") to (" << endX << ", " << endY << ")";
  }
}

// Picks one of five ranges with equal chance, so that near and extreme ends can meet in one line.
// The last range runs from one before the canvas to one past it; a negative extent counts as 0,
// which keeps the range valid.
std::int32_t FarCoordinate(Random& random, std::int32_t extent) {
  switch (random.Between(0, 4)) {
    case 0:
      return static_cast<std::int32_t>(random.Between(kMin, kMax));
    case 1:
      return static_cast<std::int32_t>(random.Between(-1000000, 1000000));
    case 2:
      return static_cast<std::int32_t>(random.Between(-1000, 1000));
    case 3:
      return random.Between(0, 1) == 0 ? kMin : kMax;
    default:
      return static_cast<std::int32_t>(random.Between(-1, std::max(extent, 0)));
  }
}

// Ends far beyond small canvases, up to the whole 32-bit range; the
// expected pixels come from the closed-form reference, which handles lines of
// any length. Some canvases make no sense and must stay untouched.
TEST(DrawLineClipped, FarOutsideEndsWriteExactlyThePixelsInside) {
  Random random(99);
  int linesWithPixels = 0;
  for (int line = 0; line < 20000; ++line) {
    // Sizes may be zero or negative and the pitch may be one less than the width, to produce
    // canvases that must be refused.
    const auto width = static_cast<std::int32_t>(random.Between(-2, 40));
    const auto height = static_cast<std::int32_t>(random.Between(-2, 40));
    const auto pitch = static_cast<std::int32_t>(width + random.Between(-1, 3));
    const bool nullPixels = random.Between(0, 30) == 0;
    std::int32_t x0 = FarCoordinate(random, width);
    std::int32_t y0 = FarCoordinate(random, height);
    std::int32_t x1 = FarCoordinate(random, width);
    std::int32_t y1 = FarCoordinate(random, height);
    if (line % 3 == 0 && width > 0 && height > 0) {
      // Through a point inside, so that far lines do cross the canvas.
      const auto px = static_cast<std::int32_t>(random.Between(0, width - 1));
      const auto py = static_cast<std::int32_t>(random.Between(0, height - 1));
      // Mirrors the first end about (px, py), making that point the middle. The result needs 64
      // bits: with px = 10 and x0 = kMin it is 2147483668, which the clamp brings down to kMax. A
      // clamped line may then miss the point.
      x1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * std::int64_t{px} - x0, kMin, kMax));
      y1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * std::int64_t{py} - y0, kMin, kMax));
    }
    SCOPED_TRACE(testing::Message() << width << "x" << height << " pitch " << pitch << (nullPixels ? " null" : "")
                                    << ", line (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");
    GuardedCanvas target(width, height, pitch, nullPixels);
    DrawLineClipped(target.canvas(), x0, y0, x1, y1, kInk);
    // On such a canvas nothing may be written, guards included. The closed-form reference below
    // knows nothing of pitch or null pixels and could expect some, so these lines skip it.
    if (nullPixels || width <= 0 || height <= 0 || pitch < width) {
      ASSERT_TRUE(target.AllUntouched());
      continue;
    }
    const PixelSet expected = canvas_test::ClosedFormPixelsInside(x0, y0, x1, y1, width, height);
    linesWithPixels += expected.empty() ? 0 : 1;
    ASSERT_EQ(target.InkedPixels(), expected);
    ASSERT_TRUE(target.OutsideImageUntouched());
  }
  // The crossing lines above make sure the comparison is not mostly of empty sets.
  EXPECT_GT(linesWithPixels, 3000);
}

}  // namespace

namespace {

// A rectangle whose corners lie anywhere: seen through a small canvas, the
// outline is DrawRect's on a large canvas, cut to the small one.
TEST(DrawRectClipped, IsDrawRectSeenThroughTheCanvas) {
  struct Case {
    const char* what;
    std::int32_t x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"wholly inside", 1, 1, 4, 3},
      {"over the right and bottom edges", 3, 2, 9, 8},
      {"over the left and top edges, corners given backwards", 2, 3, -4, -5},
      {"larger than the canvas on every side", -3, -2, 12, 11},
      {"a 3 by 3 ring around the corner pixel", -1, -1, 1, 1},
  };
  // The corners in the table span -5 to 12, so with this offset they fall on the large canvas at
  // 15 to 32.
  constexpr std::int32_t kOffset = 20;  // the small canvas's origin on the large one
  for (const Case& c : cases) {
    GuardedCanvas small(6, 5, 8);
    DrawRectClipped(small.canvas(), c.x0, c.y0, c.x1, c.y1, kInk);
    GuardedCanvas large(60, 60);
    DrawRect(large.canvas(), c.x0 + kOffset, c.y0 + kOffset, c.x1 + kOffset, c.y1 + kOffset, kInk);
    // Unwritten words are compared too, so an extra pixel fails as surely as a missing one.
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
        EXPECT_EQ(small.At(x, y), large.At(x + kOffset, y + kOffset)) << c.what << " at " << x << "," << y;
      }
    }
    EXPECT_TRUE(small.OutsideImageUntouched()) << c.what;
  }
}

}  // namespace
