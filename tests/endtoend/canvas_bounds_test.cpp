// Canvases of other sizes than the map window: the frame writes nothing
// outside the pixels it was handed (the stand-in's guard words around the
// pixels and in each row's padding stay intact) and, inside them, exactly
// what it paints on the full window. A zoom in the middle of a rebuild
// leaves lines clipped for the wider box in the set, drawn at twice the
// scale, so lines reaching far beyond the window are part of every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "world_session.h"

namespace endtoend {
namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::HostCanvas;

struct CanvasShape {
  const char* name;
  std::int32_t width, height, pitch;  // pitch 0: the width
};

void PrintTo(const CanvasShape& value, std::ostream* out) { *out << value.name; }

class CanvasBounds : public WorldSession, public ::testing::WithParamInterface<CanvasShape> {};

TEST_P(CanvasBounds, NothingOutsideTheCanvasAndTheSamePixelsInside) {
  const CanvasShape& shape = GetParam();
  host.SetOwnPosition(GeoDegrees{50.1, -5.4});
  HostCanvas small(shape.width, shape.height, shape.pitch);
  Frames(RebuildFrames() / 2 + 1, small);
  // The band just below the close box halves the range.
  host.CallMouseClick(host.windows().NewestOpen()->reference, 190, 45);
  Frames(RebuildFrames(), small);

  // Rebuild complete, vehicle still: the next frames paint the same, so
  // the full window's frame is the reference for the small one.
  HostCanvas window;
  Frame(window);
  Frame(small);
  ASSERT_TRUE(window.guardsIntact());
  ASSERT_TRUE(small.guardsIntact());
  std::int32_t differences = 0;
  std::string first;
  for (std::int32_t y = 0; y < std::min(small.height(), window.height()); ++y) {
    for (std::int32_t x = 0; x < std::min(small.width(), window.width()); ++x) {
      if (small.pixel(x, y) != window.pixel(x, y) && differences++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  EXPECT_EQ(differences, 0) << "first at " << first;

  // Lines from before the zoom reach the window's edges: the old box is
  // 160 pixels from the centre at the new scale, the new one 80. Only a
  // coast of several chunks keeps them, so the test data is made with
  // several.
  ASSERT_GE(RebuildFrames(), 2) << "the test data's coast is one chunk: no partial frame to check";
  std::int32_t edgeCoast = 0;
  for (std::int32_t y = 0; y < window.height(); ++y) {
    for (std::int32_t x = 0; x < window.width(); ++x) {
      const bool outerBand = x < 20 || x >= 180 || y < 20 || y >= 180;
      edgeCoast += outerBand && window.pixel(x, y) == kCoast ? 1 : 0;
    }
  }
  EXPECT_GT(edgeCoast, 20);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CanvasBounds,
                         ::testing::Values(
                             // The window itself: the white lines end one column past it.
                             CanvasShape{"Window", 200, 200, 0},
                             // Smaller both ways: most lines, the cross's right arm and the rings cut.
                             CanvasShape{"Quarter", 120, 80, 0},
                             // Narrow and tall, with padding words after each row.
                             CanvasShape{"NarrowPadded", 64, 200, 70},
                             // Wide padding and a short canvas ending above the centre.
                             CanvasShape{"ShortPadded", 200, 90, 256},
                             // One pixel.
                             CanvasShape{"OnePixel", 1, 1, 0}),
                         [](const ::testing::TestParamInfo<CanvasShape>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace endtoend
