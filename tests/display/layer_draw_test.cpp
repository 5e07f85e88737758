// Drawing a layer's visible set gives, pixel for pixel, what drawing every
// edge between two points that are not gap markers gives, with each point
// projected by the frame's rule: whatever the drawing skips as already
// written must indeed be written already.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "canvas/clipped_line.h"
#include "display/layer_step.h"
#include "display/map_state.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata/trace/trace_writer.h"

namespace {

constexpr std::int32_t kSide = 200;

// A line-set file of random polylines starting within `spread` degrees of
// (east, north): walks of small steps (many of them on one pixel), repeated
// points, points exactly at (0, 0), and jumps far off the canvas (with
// `returning`, single points at (0, 0) or far off, the walk going on from
// where it was).
std::string RandomLineSet(std::mt19937& random, int polylines, double spread = 3.0, double east = 0.0,
                          double north = 0.0, bool returning = false) {
  std::uniform_real_distribution<double> startX(east - spread, east + spread);
  std::uniform_real_distribution<double> startY(north - spread, north + spread);
  std::uniform_real_distribution<double> step(-0.02, 0.02);
  std::uniform_int_distribution<int> length(0, 60);
  std::string text = std::to_string(polylines) + " 1 30\n";
  char line[128];
  for (int k = 0; k < polylines; ++k) {
    const int n = length(random);
    std::string points;
    double x = startX(random);
    double y = startY(random);
    double minX = x, minY = y, maxX = x, maxY = y;
    for (int p = 0; p < n; ++p) {
      double px = x;
      double py = y;
      switch (random() % 12) {
        case 0:
          break;  // the same point again
        case 1:
          px = 0.0;
          py = 0.0;
          break;  // a gap marker
        case 2:
          px *= 40.0;
          break;  // far off the canvas
        default:
          x += step(random);
          y += step(random);
          px = x;
          py = y;
          break;
      }
      if (!returning) {
        x = px;
        y = py;
      }
      std::snprintf(line, sizeof line, "%.6f %.6f\n", px, py);
      points += line;
      minX = std::min(minX, px);
      minY = std::min(minY, py);
      maxX = std::max(maxX, px);
      maxY = std::max(maxY, py);
    }
    // Every other polyline with the box of its points, so that those wholly
    // in view are copied whole; the others with a box that is never inside.
    if (k % 2 == 0) {
      std::snprintf(line, sizeof line, "%d %.6f %.6f %.6f %.6f %d\n", k, minX - 1e-6, minY - 1e-6, maxX + 1e-6,
                    maxY + 1e-6, n);
    } else {
      std::snprintf(line, sizeof line, "%d -1000 -1000 1000 1000 %d\n", k, n);
    }
    text += line + points;
  }
  return text;
}

class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& text)
      : path_(testing::TempDir() + "layer_draw_" + std::to_string(getpid()) + ".dat") {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The shape of a canvas: the window's, or another.
struct CanvasShape {
  std::int32_t width = kSide;
  std::int32_t height = kSide;
  std::int32_t pitch = kSide;
};

// Draws the layer's visible set for the view of `state` and every edge of
// it by DrawLineClipped, and expects the same pixels, the words beyond each
// row's width included.
void ExpectEveryEdgeDrawn(const LineLayer& layer, const MapState& state, CanvasShape shape = {}) {
  const auto words = static_cast<std::size_t>(shape.pitch) * static_cast<std::size_t>(shape.height);
  std::vector<std::uint32_t> drawn(words, 0);
  std::vector<std::uint32_t> reference(words, 0);
  const Canvas drawnCanvas{drawn.data(), shape.width, shape.height, shape.pitch};
  const Canvas referenceCanvas{reference.data(), shape.width, shape.height, shape.pitch};
  DrawLayer(drawnCanvas, layer, state, 0x00FF8040);
  for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
    const VisibleLine& line = layer.visible.lines[k];
    for (std::int32_t j = 0; j + 1 < line.pointCount; ++j) {
      const GeoPoint& p = line.points[j];
      const GeoPoint& q = line.points[j + 1];
      if ((p.x == 0.0 && p.y == 0.0) || (q.x == 0.0 && q.y == 0.0)) {
        continue;
      }
      DrawLineClipped(referenceCanvas, ProjectX(p, state), ProjectY(p, state), ProjectX(q, state), ProjectY(q, state),
                      0x00FF8040);
    }
  }
  std::size_t lit = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_EQ(drawn[i], reference[i]) << "pixel " << i % static_cast<std::size_t>(shape.pitch) << ","
                                      << i / static_cast<std::size_t>(shape.pitch);
    lit += reference[i] != 0 ? 1U : 0U;
  }
  EXPECT_GT(lit, 20u) << "the case draws something";
}

// The layer of `file` rebuilt for the view `reach` degrees about the centre
// of `state` (and `east` degrees further east), and drawn; its trace goes
// to `trace`.
void ExpectEveryEdgeDrawn(const TemporaryFile& file, const MapState& state, double reach, std::FILE* trace,
                          CanvasShape shape = {}, double east = 0.0) {
  LineLayer layer(file.path(), trace);
  ASSERT_GT(layer.segmentCount, 0u);
  host_abi::OwnPosition low{};
  host_abi::OwnPosition high{};
  low.latitude = state.centreLatitude - reach;
  low.longitude = state.centreLongitude - reach;
  high.latitude = state.centreLatitude + reach;
  high.longitude = state.centreLongitude + reach + east;
  layer.RebuildStep(low, high, 0.0);
  ExpectEveryEdgeDrawn(layer, state, shape);
}

class LayerDraw : public testing::Test {
 protected:
  void SetUp() override {
    devNull_ = std::fopen("/dev/null", "w");
    ASSERT_NE(devNull_, nullptr);
  }
  void TearDown() override {
    if (devNull_ != nullptr) {
      std::fclose(devNull_);
    }
  }

 protected:
  std::FILE* devNull_ = nullptr;
};

TEST_F(LayerDraw, EveryEdgeIsDrawnOrAlreadyOnTheCanvas) {
  std::mt19937 random(47);
  // View boxes, half-widths about the centre in degrees (scale 15.2 puts the
  // canvas edge 6.6 degrees out, scale 480 0.21 degrees out).
  // clang-format off
  const struct {
    double scale;
    double reach;
  } views[] = {
      {15.2, 1e6},   // every point in view, the widest range: lines reach far off the canvas
      {480.0, 1e6},  // the same at a close range
      {15.2, 1e9},   // points beyond the range a plain truncation takes
      {15.2, 6.0},   // every copy's points inside the canvas
      {480.0, 0.2},  // the same at a close range
      {480.0, 0.5},  // copies inside the box, some of their points off the canvas
  };
  // clang-format on
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TemporaryFile file(RandomLineSet(random, 80));
    MapState state;
    state.scale = views[round % 6].scale;
    state.centreLatitude = 0.013 * round;
    state.centreLongitude = -0.021 * round;
    ExpectEveryEdgeDrawn(file, state, views[round % 6].reach, devNull_);
  }
}

// Copies with gaps inside the canvas, away from (0, 0), whose gap markers
// project beyond the canvas: the runs of points between the gaps, the
// points next to them and those beside the canvas.
TEST_F(LayerDraw, CopiesWithGapsInsideTheCanvasAwayFromTheMarker) {
  std::mt19937 random(61);
  // clang-format off
  const struct {
    double scale;
    double reach;
  } views[] = {
      {15.2, 6.0},   // the widest range
      {60.0, 1.5},
      {480.0, 0.2},  // a close range
  };
  // clang-format on
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const auto& view = views[round % 3];
    MapState state;
    state.scale = view.scale;
    state.centreLatitude = 61.0 + 0.013 * round;
    state.centreLongitude = 20.0 - 0.021 * round;
    TemporaryFile file(
        RandomLineSet(random, 80, 1.5 * view.reach, state.centreLongitude, state.centreLatitude, true));
    ExpectEveryEdgeDrawn(file, state, view.reach, devNull_);
  }
}

// Lines wholly inside the canvas whose steps are of zero to a few pixels,
// as a detailed coast gives at the wider ranges: every point's pixel is
// written, and each step longer than a pixel on either axis drawn.
TEST_F(LayerDraw, StepsOfAFewPixelsInsideTheCanvas) {
  std::mt19937 random(53);
  for (const double scale : {60.0, 100.0, 150.0}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", round " << round);
      TemporaryFile file(RandomLineSet(random, 80, 50.0 / scale));
      MapState state;
      state.scale = scale;
      state.centreLatitude = 0.007 * round;
      state.centreLongitude = -0.011 * round;
      ExpectEveryEdgeDrawn(file, state, 90.0 / scale, devNull_);
    }
  }
}

// Short lines, of two to nine points, starting within 60 pixels of
// `eastOffset` pixels east of the centre, whose steps are of -2 to 2 pixels
// on each axis: the four-point steps of the drawing meet every remainder of
// a line's points and every step on either side of "one pixel at most".
//
// With `dwell`, lines of two to 40 points of which runs of one to `dwell`
// points stay on one pixel, as a detailed coast at the wider ranges has
// them: every quad of a line's points on one pixel, or not, after a quad
// that ends on the same pixel, a neighbour or one farther off.
std::string ShortLinesOfPixelSteps(std::mt19937& random, int polylines, double scale, double eastOffset,
                                   int dwell = 1) {
  std::uniform_int_distribution<int> length(2, dwell > 1 ? 40 : 9);
  std::uniform_int_distribution<int> stayFor(1, dwell);
  // Without runs, the same random draws as the lines always had.
  const auto stay = [&stayFor, dwell](std::mt19937& engine) { return dwell > 1 ? stayFor(engine) : 1; };
  std::uniform_int_distribution<int> step(-2, 2);
  std::uniform_real_distribution<double> start(-60.0, 60.0);
  std::uniform_real_distribution<double> within(0.1, 0.9);
  std::string text = std::to_string(polylines) + " 1 30\n";
  char line[128];
  for (int k = 0; k < polylines; ++k) {
    const int n = length(random);
    std::string points;
    // Pixel steps placed inside pixels, away from the edges where a
    // truncation could go either way.
    double px = eastOffset + start(random);
    double py = start(random);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    int left = stay(random);  // points still to come on this pixel
    for (int p = 0; p < n; ++p) {
      const double x = (px + within(random)) / scale;
      const double y = (py + within(random)) / scale;
      std::snprintf(line, sizeof line, "%.9f %.9f\n", x, y);
      points += line;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
      if (--left == 0) {
        px += step(random);
        py += step(random);
        left = stay(random);
      }
    }
    std::snprintf(line, sizeof line, "%d %.9f %.9f %.9f %.9f %d\n", k, minX - 1e-9, minY - 1e-9, maxX + 1e-9,
                  maxY + 1e-9, n);
    text += line + points;
  }
  return text;
}

TEST_F(LayerDraw, ShortLinesOfPixelStepsOnCanvasesOfEveryShape) {
  std::mt19937 random(59);
  // clang-format off
  const struct {
    CanvasShape shape;
    double eastOffset;  // pixels from the centre to where the lines lie
  } cases[] = {
      {{}, 0.0},                      // the window
      {{200, 200, 203}, 0.0},         // words beyond each row
      {{230, 210, 256}, 0.0},
      {{256, 256, 256}, 0.0},          // the largest canvas whose pixel indices fit 16 bits
      {{400, 200, 400}, 0.0},          // indices beyond 16 bits from row 164 on
      {{32767, 201, 32767}, 32570.0},  // at the right edge of the widest canvas packed into 16 bits
      {{33000, 201, 33000}, 32790.0},  // wider, with offsets beyond 16 bits
  };
  // clang-format on
  for (const auto& c : cases) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(testing::Message() << "pitch " << c.shape.pitch << ", round " << round);
      const double scale = 40.0 + 30.0 * round;
      TemporaryFile file(ShortLinesOfPixelSteps(random, 200, scale, c.eastOffset));
      MapState state;
      state.scale = scale;
      ExpectEveryEdgeDrawn(file, state, 90.0 / scale, devNull_, c.shape, c.eastOffset / scale);
    }
  }
}

TEST_F(LayerDraw, RunsOfPointsOnOnePixel) {
  std::mt19937 random(67);
  const CanvasShape shapes[] = {{}, {400, 200, 400}};
  for (const CanvasShape& shape : shapes) {
    for (const int dwell : {4, 6, 9, 16}) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "pitch " << shape.pitch << ", runs of up to " << dwell << ", round "
                                        << round);
        const double scale = 40.0 + 30.0 * round;
        TemporaryFile file(ShortLinesOfPixelSteps(random, 200, scale, 0.0, dwell));
        MapState state;
        state.scale = scale;
        ExpectEveryEdgeDrawn(file, state, 90.0 / scale, devNull_, shape);
      }
    }
  }
}

}  // namespace
