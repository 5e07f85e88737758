/*
 * Checks the drawing primitives other than the plain line: clearing, single pixels, rectangles,
 * circles and their octant points, and the test of whether a canvas record can be used at all.
 * Tables of cases feed parameterised tests, each of which draws on a fresh GuardedCanvas and
 * compares the inked pixels with a picture or a flag. The words outside the image are checked as
 * well, so a write that strays into row padding or guards fails even when the picture is right.
 * The extreme coordinates and sizes are there to expose sums and products that wrap in 32 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/canvas_usable.h"
#include "canvas/clipped_line.h"
#include "canvas/primitives.h"
#include "canvas_test_support.h"

namespace {

using canvas_test::GuardedCanvas;
using canvas_test::kInk;
using canvas_test::PadPicture;
using Picture = std::vector<std::string>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Width 5 with pitch 8 leaves three padding words a row; clearing only the visible pixels would
// leave them at their old value.
TEST(ClearCanvas, ZeroesEveryWordOfEveryRowIncludingThePadding) {
  GuardedCanvas target(5, 3, 8);
  ClearCanvas(target.canvas());
  for (std::size_t i = 0; i < target.ImageWords(); ++i) {
    EXPECT_EQ(target.Word(i), 0u) << "word " << i;
  }
  EXPECT_TRUE(target.GuardsUntouched());
}

struct PutPixelCase {
  const char* what;
  std::int32_t x, y;
  bool written;
};

void PrintTo(const PutPixelCase& c, std::ostream* out) { *out << c.what; }

class PutPixelBounds : public testing::TestWithParam<PutPixelCase> {};

// One flag decides between two full checks: either exactly one pixel changed, or no word of the
// whole buffer did.
TEST_P(PutPixelBounds, WritesOnlyInsideTheImage) {
  const PutPixelCase& c = GetParam();
  GuardedCanvas target(5, 4, 7);
  PutPixel(target.canvas(), c.x, c.y, kInk);
  if (c.written) {
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    EXPECT_EQ(target.InkedPixels(), (canvas_test::PixelSet{{c.x, c.y}})) << c.what;
    // Looks at the raw word to pin the row stride to the pitch: pixel (4, 3) is word 3 * 7 + 4 =
    // 25, while a stride of the width would give 19.
    EXPECT_EQ(target.Word(static_cast<std::size_t>(c.y * 7 + c.x)), kInk) << c.what;
    EXPECT_TRUE(target.OutsideImageUntouched()) << c.what;
  } else {
    EXPECT_TRUE(target.AllUntouched()) << c.what;
  }
}

// On this 5 by 4 canvas of pitch 7, x = 5 in row 0 is word 5, which is inside the buffer, so only
// a comparison with the width rejects it. Row 4 would begin at word 28, the first one after the
// image.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutPixelBounds,
    testing::Values(PutPixelCase{"top-left pixel", 0, 0, true}, PutPixelCase{"last pixel of the last row", 4, 3, true},
                    PutPixelCase{"x = width, in the row padding", 5, 0, false}, PutPixelCase{"y = height", 0, 4, false},
                    PutPixelCase{"x = -1", -1, 2, false}, PutPixelCase{"y = -1", 2, -1, false},
                    PutPixelCase{"most negative x", kMin, 0, false}, PutPixelCase{"largest y", 0, kMax, false}),
    [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

struct RectCase {
  const char* what;
  std::int32_t x0, y0, x1, y1;
  Picture expected;
};

void PrintTo(const RectCase& c, std::ostream* out) { *out << c.what; }

class DrawRectPicture : public testing::TestWithParam<RectCase> {};

TEST_P(DrawRectPicture, DrawsTheOutline) {
  const RectCase& c = GetParam();
  const auto width = static_cast<std::int32_t>(c.expected.front().size());
  const auto height = static_cast<std::int32_t>(c.expected.size());
  // One word of padding per row makes the pitch differ from the width, so mixing up the two
  // distorts the outline or marks the padding.
  GuardedCanvas target(width, height, width + 1);
  DrawRect(target.canvas(), c.x0, c.y0, c.x1, c.y1, kInk);
  EXPECT_EQ(target.Picture(), c.expected) << c.what;
  EXPECT_TRUE(target.OutsideImageUntouched()) << c.what;
}

// Both corners belong to the outline: 10 to 12 is three pixels wide, with one unwritten in the
// middle. The corners may come in any order, and equal corners give one pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawRectPicture,
    testing::Values(
        RectCase{"a 3 by 3 ring around an unwritten centre", 10, 10, 12, 12,
                 PadPicture({"", "", "", "", "", "", "", "", "", "", "..........###", "..........#.#", "..........###"},
                            14, 14)},
        RectCase{"the same ring from the opposite corners", 12, 12, 10, 10,
                 PadPicture({"", "", "", "", "", "", "", "", "", "", "..........###", "..........#.#", "..........###"},
                            14, 14)},
        RectCase{"wider than high", 1, 1, 5, 3, {".......", ".#####.", ".#...#.", ".#####.", "......."}},
        RectCase{"corners given top-right and bottom-left",
                 5,
                 0,
                 1,
                 3,
                 {".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
        RectCase{"a single pixel", 2, 1, 2, 1, {".....", "..#..", "....."}}),
    [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

struct CircleCase {
  const char* what;
  std::int32_t cx, cy, radius;
  Picture expected;
};

void PrintTo(const CircleCase& c, std::ostream* out) { *out << c.what; }

class DrawCirclePicture : public testing::TestWithParam<CircleCase> {};

TEST_P(DrawCirclePicture, DrawsExactlyThePicture) {
  const CircleCase& c = GetParam();
  const auto width = static_cast<std::int32_t>(c.expected.front().size());
  const auto height = static_cast<std::int32_t>(c.expected.size());
  GuardedCanvas target(width, height, width + 2);
  DrawCircle(target.canvas(), c.cx, c.cy, c.radius, kInk);
  EXPECT_EQ(target.Picture(), c.expected) << c.what;
  EXPECT_TRUE(target.OutsideImageUntouched()) << c.what;
}

// The centre itself is never inked. At the corner, radius 3 leaves the quarter (3, 0), (3, 1), (2,
// 2), (1, 3) and (0, 3). For the centre at kMax - 2 with radius 6, the rightmost column is kMax +
// 4, which a 32-bit integer cannot hold, and even the leftmost, kMax - 8, is far outside.
INSTANTIATE_TEST_SUITE_P(Cases, DrawCirclePicture,
                         testing::Values(CircleCase{"radius 1: the four neighbours", 8, 8, 1,
                                                    PadPicture({"", "", "", "", "", "", "", "........#", ".......#.#",
                                                                "........#"},
                                                               11, 11)},
                                         CircleCase{"radius 2: twelve pixels", 8, 8, 2,
                                                    PadPicture({"", "", "", "", "", "", ".......###", "......#...#",
                                                                "......#...#", "......#...#", ".......###"},
                                                               12, 12)},
                                         CircleCase{"radius 3 at the corner: only the quarter inside", 0, 0, 3,
                                                    PadPicture({"...#", "...#", "..#", "##"}, 16, 16)},
                                         CircleCase{"radius 0 draws nothing", 4, 4, 0, PadPicture({}, 9, 9)},
                                         CircleCase{"a negative radius draws nothing", 4, 4, -3, PadPicture({}, 9, 9)},
                                         CircleCase{"centre at the largest x: every sum beyond 32 bits is outside",
                                                    kMax - 2, 3, 6, PadPicture({}, 9, 9)},
                                         CircleCase{"centre far up-left", kMin + 1, kMin + 1, 5, PadPicture({}, 9, 9)}),
                         [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

// Offsets 1 and 3 are used both ways round: (4 ± 1, 4 ± 3) gives columns 3 and 5 in rows 1 and 7,
// and (4 ± 3, 4 ± 1) gives columns 1 and 7 in rows 3 and 5.
TEST(PlotCircleOctants, WritesTheEightMirrorPoints) {
  GuardedCanvas target(9, 9);
  PlotCircleOctants(target.canvas(), 4, 4, 1, 3, kInk);
  EXPECT_EQ(target.Picture(), PadPicture({".....", "...#.#", "", ".#.....#", "", ".#.....#", "", "...#.#"}, 9, 9));
}

TEST(PlotCircleOctants, SumsThatWouldWrapInto32BitsStayOutside) {
  // In 32-bit arithmetic kMin - kMax wraps to 1, and 1 + kMax to kMin.
  GuardedCanvas target(4, 4);
  // With wrapped sums this call would ink (1, 1), since x becomes 1 and y is 1 ± 0; the next call
  // does the same with the axes exchanged.
  PlotCircleOctants(target.canvas(), kMin, 1, kMax, 0, kInk);
  PlotCircleOctants(target.canvas(), 1, kMin, 0, kMax, kInk);
  EXPECT_TRUE(target.AllUntouched());
}

// A circle that crosses the canvas edge shows exactly its part inside: the
// same circle drawn on a larger canvas, seen through a window.
TEST(DrawCircle, CirclesAcrossTheEdgeShowTheirPartInside) {
  canvas_test::Random random(77);
  for (int circle = 0; circle < 300; ++circle) {
    const auto width = static_cast<std::int32_t>(random.Between(1, 24));
    const auto height = static_cast<std::int32_t>(random.Between(1, 24));
    const auto cx = static_cast<std::int32_t>(random.Between(-30, 50));
    const auto cy = static_cast<std::int32_t>(random.Between(-30, 50));
    const auto radius = static_cast<std::int32_t>(random.Between(1, 35));
    SCOPED_TRACE(testing::Message() << width << "x" << height << " centre (" << cx << ", " << cy << ") r " << radius);
    // Moves centres from -30..50 to 50..130. With a radius of at most 35 the circle stays within
    // 15..165, so the 200 by 200 canvas never cuts it and can serve as the reference.
    constexpr std::int32_t kOffset = 80;
    GuardedCanvas whole(200, 200);
    DrawCircle(whole.canvas(), cx + kOffset, cy + kOffset, radius, kInk);
    canvas_test::PixelSet expected;
    for (const auto& [x, y] : whole.InkedPixels()) {
      // Subtracting the offset returns to window coordinates; the reference pixels that fall
      // outside the window are the ones DrawCircle has to leave out there.
      if (x - kOffset >= 0 && x - kOffset < width && y - kOffset >= 0 && y - kOffset < height) {
        expected.emplace(x - kOffset, y - kOffset);
      }
    }
    GuardedCanvas window(width, height, width + 3);
    DrawCircle(window.canvas(), cx, cy, radius, kInk);
    EXPECT_EQ(window.InkedPixels(), expected);
    EXPECT_TRUE(window.OutsideImageUntouched());
  }
}

struct BadCanvasCase {
  const char* what;
  std::int32_t width, height, pitch;
  bool nullPixels;
};

void PrintTo(const BadCanvasCase& c, std::ostream* out) { *out << c.what; }

class CanvasThatMakesNoSense : public testing::TestWithParam<BadCanvasCase> {};

// The predicate and the drawing calls are tested together, because each call must refuse such a
// record by itself. The coordinates would all touch a proper 4 by 4 canvas, so an untouched buffer
// is not just the result of drawing elsewhere.
TEST_P(CanvasThatMakesNoSense, IsLeftAlone) {
  const BadCanvasCase& c = GetParam();
  GuardedCanvas target(c.width, c.height, c.pitch, c.nullPixels);
  EXPECT_FALSE(CanvasIsUsable(target.canvas())) << c.what;
  ClearCanvas(target.canvas());
  PutPixel(target.canvas(), 0, 0, kInk);
  PlotCircleOctants(target.canvas(), 1, 1, 0, 1, kInk);
  DrawCircle(target.canvas(), 1, 1, 1, kInk);
  DrawLineClipped(target.canvas(), 0, 0, 1, 1, kInk);
  // Starts left of the canvas, unlike the line before it, so the refusal is checked both with and
  // without an end to clip.
  DrawLineClipped(target.canvas(), -5, 0, 5, 3, kInk);
  EXPECT_TRUE(target.AllUntouched()) << c.what;
}

// The last three cases need wide arithmetic. 2^12 * 2^20 is 2^32, which is 0 in 32 bits; 65537 *
// 65537 leaves 131073; and 2^14 * 2^15 words of 4 bytes make 2^31 bytes, one more than a signed
// 32-bit number can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasThatMakesNoSense,
    testing::Values(BadCanvasCase{"null pixels", 4, 4, 4, true}, BadCanvasCase{"width 0", 0, 4, 4, false},
                    BadCanvasCase{"height 0", 4, 0, 4, false}, BadCanvasCase{"negative width", -4, 4, 4, false},
                    BadCanvasCase{"negative height", 4, -4, 4, false}, BadCanvasCase{"negative pitch", 4, 4, -4, false},
                    BadCanvasCase{"pitch below width", 4, 4, 3, false},
                    BadCanvasCase{"pitch x height is 2^32 words", 4, 1 << 12, 1 << 20, false},
                    BadCanvasCase{"pitch x height wraps to a small 32-bit number", 4, 65537, 65537, false},
                    BadCanvasCase{"pitch x height x 4 bytes beyond 2^31", 4, 1 << 14, 1 << 15, false}),
    [](const auto& testCase) { return canvas_test::CaseName(testCase.param.what); });

TEST(CanvasIsUsable, RefusesMemoryThatWouldWrapTheAddressSpace) {
  // Never dereferenced: only the record is judged.
  const Canvas nearTheTop{reinterpret_cast<std::uint32_t*>(std::uintptr_t{0} - 64), 4, 4, 8};
  EXPECT_FALSE(CanvasIsUsable(nearTheTop));
  std::uint32_t words[12] = {};
  // The smallest pitch allowed equals the width; 4 rows of 3 words fill the 12-word array exactly.
  EXPECT_TRUE(CanvasIsUsable(Canvas{words, 3, 4, 3}));
  EXPECT_TRUE(CanvasIsUsable(Canvas{words, 1, 1, 1}));
}

}  // namespace
