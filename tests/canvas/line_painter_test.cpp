// The painter draws exactly what DrawLineClipped draws, line for line: its
// shortcut for lines of one pixel's step between pixels inside the canvas,
// its single pixels, the ends of such lines on the canvas edge or just
// beyond it, long and far lines through the general path, and canvas
// records that are not usable.
#include "canvas/line_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "canvas/clipped_line.h"
#include "canvas_test_support.h"

namespace {

using canvas_test::GuardedCanvas;
using canvas_test::kInk;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Line {
  std::int32_t x0, y0, x1, y1;
};

// Draws `line` with both into canvases of the given record and compares
// every word, guards and row padding included.
void ExpectSameAsDrawLineClipped(std::int32_t width, std::int32_t height, std::int32_t pitch, bool nullPixels,
                                 Line line) {
  GuardedCanvas painted(width, height, pitch, nullPixels);
  GuardedCanvas reference(width, height, pitch, nullPixels);
  LinePainter(painted.canvas()).Line(line.x0, line.y0, line.x1, line.y1, kInk);
  DrawLineClipped(reference.canvas(), line.x0, line.y0, line.x1, line.y1, kInk);
  ASSERT_TRUE(painted.GuardsUntouched());
  for (std::size_t k = 0; k < painted.ImageWords(); ++k) {
    ASSERT_EQ(painted.Word(k), reference.Word(k))
        << "word " << k << " of the line " << line.x0 << "," << line.y0 << " to " << line.x1 << "," << line.y1;
  }
}

TEST(LinePainter, DrawsWhatDrawLineClippedDraws) {
  const Line lines[] = {
      {3, 3, 3, 3},
      {3, 3, 4, 3},
      {3, 3, 2, 4},
      {3, 3, 4, 4},
      {0, 0, -1, 0},
      {0, 0, 0, -1},
      {7, 5, 8, 5},
      {7, 5, 7, 6},
      {7, 5, 6, 4},
      {2, 2, 4, 3},
      {2, 2, 2, 4},
      {-3, 1, 9, 4},
      {1, 1, 6, 5},
      {kMin, 0, kMax, 5},
      {kMax, kMax, kMax - 1, kMax},
      {kMin, kMin, kMin + 1, kMin + 1},
  };
  for (const Line& line : lines) {
    ExpectSameAsDrawLineClipped(8, 6, 10, false, line);
  }
  std::mt19937 random(29);
  std::uniform_int_distribution<std::int32_t> near(-2, 9);
  std::uniform_int_distribution<std::int32_t> step(-1, 1);
  for (int k = 0; k < 4000; ++k) {
    const std::int32_t x = near(random);
    const std::int32_t y = near(random);
    ExpectSameAsDrawLineClipped(8, 6, 10, false, {x, y, x + step(random), y + step(random)});
  }
}

// Lines between two pixels inside the canvas, of every length and slope,
// one-pixel steps and single points among them, through the call for
// callers that know their ends to be inside.
TEST(LinePainter, LinesBetweenInsidePointsAreWhatDrawLineClippedDraws) {
  std::mt19937 random(31);
  std::uniform_int_distribution<std::int32_t> column(0, 7);
  std::uniform_int_distribution<std::int32_t> row(0, 5);
  std::uniform_int_distribution<std::int32_t> step(-1, 1);
  for (int k = 0; k < 4000; ++k) {
    const std::int32_t x = column(random);
    const std::int32_t y = row(random);
    Line line{x, y, column(random), row(random)};
    if (k % 2 == 0) {
      line.x1 = std::clamp(x + step(random), 0, 7);
      line.y1 = std::clamp(y + step(random), 0, 5);
    }
    GuardedCanvas painted(8, 6, 10);
    GuardedCanvas reference(8, 6, 10);
    LinePainter(painted.canvas()).LineBetweenInsidePoints(line.x0, line.y0, line.x1, line.y1, kInk);
    DrawLineClipped(reference.canvas(), line.x0, line.y0, line.x1, line.y1, kInk);
    ASSERT_TRUE(painted.GuardsUntouched());
    for (std::size_t w = 0; w < painted.ImageWords(); ++w) {
      ASSERT_EQ(painted.Word(w), reference.Word(w))
          << "word " << w << " of the line " << line.x0 << "," << line.y0 << " to " << line.x1 << "," << line.y1;
    }
  }
}

// The single pixel of a line from a point to itself, at every pixel of a
// canvas whose rows are padded, so that a wrong row or column shows.
TEST(LinePainter, PointInsideIsTheLineFromThePointToItself) {
  for (std::int32_t y = 0; y < 6; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      GuardedCanvas painted(8, 6, 10);
      GuardedCanvas reference(8, 6, 10);
      LinePainter(painted.canvas()).PointInside(x, y, kInk);
      DrawLineClipped(reference.canvas(), x, y, x, y, kInk);
      ASSERT_TRUE(painted.GuardsUntouched());
      for (std::size_t w = 0; w < painted.ImageWords(); ++w) {
        ASSERT_EQ(painted.Word(w), reference.Word(w)) << "word " << w << " of the point " << x << "," << y;
      }
    }
  }
}

TEST(LinePainter, LeavesACanvasThatIsNotUsableAlone) {
  for (const Line line : {Line{1, 1, 2, 2}, Line{0, 0, 5, 3}}) {
    GuardedCanvas nullPixels(8, 6, 8, true);
    LinePainter(nullPixels.canvas()).Line(line.x0, line.y0, line.x1, line.y1, kInk);
    EXPECT_TRUE(nullPixels.AllUntouched());
    GuardedCanvas narrowPitch(8, 6, 4);
    LinePainter(narrowPitch.canvas()).Line(line.x0, line.y0, line.x1, line.y1, kInk);
    EXPECT_TRUE(narrowPitch.AllUntouched());
  }
}

}  // namespace
