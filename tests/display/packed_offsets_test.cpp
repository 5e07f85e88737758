// The packed offsets of four points against plain scalar arithmetic: the
// pixel indices, which edges are longer than a pixel, which points lie
// inside the canvas, and the points before each.
#include "display/packed_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "display/layer_step.h"

namespace {

// A state in which a point's offsets are its coordinates truncated: scale
// 1, centre (0, 0).
MapState UnitState() {
  MapState state;
  state.scale = 1.0;
  state.centreLatitude = 0.0;
  state.centreLongitude = 0.0;
  return state;
}

// The point whose offsets are (x, y), half a pixel inside it.
GeoPoint PointAt(std::int32_t x, std::int32_t y) {
  return GeoPoint{x + (x < 0 ? -0.5 : 0.5), y + (y < 0 ? -0.5 : 0.5)};
}

bool InsideCanvas(const Canvas& canvas, const GeoPoint& point, const MapState& state) {
  const std::int32_t x = ProjectX(point, state);
  const std::int32_t y = ProjectY(point, state);
  return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
}

const Canvas kShapes[] = {
    {nullptr, 200, 200, 200},
    {nullptr, 230, 210, 256},
    {nullptr, 1, 1, 1},
    {nullptr, 32767, 32767, 32767},
};

TEST(PackedOffsets, InsideMatchesTheCanvasTestAtEveryEdge) {
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  for (const Canvas& canvas : kShapes) {
    SCOPED_TRACE(testing::Message() << canvas.width << " x " << canvas.height);
    const PackedOffsets packed(canvas);
    // Offsets about each edge: columns 0 and width - 1 are x = -100 and
    // width - 101, rows 0 and height - 1 are y = 100 and 101 - height.
    std::vector<std::int32_t> xs;
    std::vector<std::int32_t> ys;
    for (const std::int32_t edge : {-100, canvas.width - 101}) {
      for (std::int32_t d = -2; d <= 2; ++d) {
        xs.push_back(edge + d);
      }
    }
    for (const std::int32_t edge : {100, 101 - canvas.height}) {
      for (std::int32_t d = -2; d <= 2; ++d) {
        ys.push_back(edge + d);
      }
    }
    xs.insert(xs.end(), {0, 40000, -40000, 1 << 30});
    ys.insert(ys.end(), {0, 40000, -40000, -(1 << 30)});
    for (const std::int32_t x : xs) {
      for (const std::int32_t y : ys) {
        const GeoPoint p = PointAt(x, y);
        const GeoPoint inside = PointAt(0, 0);
        const int mask = packed.Inside(PackedOffsets::Of(offsets, &inside, &p, &inside, &p));
        const bool expected[4] = {InsideCanvas(canvas, inside, state), InsideCanvas(canvas, p, state),
                                  InsideCanvas(canvas, inside, state), InsideCanvas(canvas, p, state)};
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(((mask >> (4 * k)) & 0xF) == 0xF, expected[k]) << x << ", " << y << ", point " << k;
        }
      }
    }
  }
}

TEST(PackedOffsets, PointsTheConversionCannotTakeLieBeyondTheCanvas) {
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  const PackedOffsets packed(kShapes[3]);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  const GeoPoint points[] = {{nan, 0.5},  {0.5, nan},   {huge, 0.5}, {-huge, 0.5},
                             {0.5, huge}, {0.5, -huge}, {3e9, 0.5},  {-3e9, -3e9}};
  for (const GeoPoint& p : points) {
    const int mask = packed.Inside(PackedOffsets::Of(offsets, &p, &p, &p, &p));
    for (int k = 0; k < 4; ++k) {
      EXPECT_NE((mask >> (4 * k)) & 0xF, 0xF) << p.x << ", " << p.y;
    }
  }
}

TEST(PackedOffsets, PixelIndicesAreRowTimesPitchPlusColumn) {
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  std::mt19937 random(71);
  for (const Canvas& canvas : kShapes) {
    const PackedOffsets packed(canvas);
    std::uniform_int_distribution<std::int32_t> column(0, canvas.width - 1);
    std::uniform_int_distribution<std::int32_t> row(0, canvas.height - 1);
    for (int round = 0; round < 200; ++round) {
      GeoPoint points[4];
      for (GeoPoint& p : points) {
        p = PointAt(column(random) - 100, 100 - row(random));
      }
      alignas(16) std::int32_t indices[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(indices),
                      packed.PixelIndices(PackedOffsets::Of(offsets, &points[0], &points[1], &points[2], &points[3])));
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(indices[k], ProjectY(points[k], state) * canvas.pitch + ProjectX(points[k], state));
      }
    }
  }
}

// The canvases whose every pixel index fits 16 bits, and on them the
// index of each corner pixel taken from its word, the last pixel of the
// largest such canvas (index 65535) among them.
TEST(PackedOffsets, SixteenBitIndicesOnTheCanvasesWhoseIndicesFit) {
  // clang-format off
  const struct {
    Canvas canvas;
    bool fits;
  } cases[] = {
      {{nullptr, 200, 200, 200}, true},
      {{nullptr, 230, 210, 256}, true},
      {{nullptr, 256, 256, 256}, true},    // 65536 words
      {{nullptr, 200, 256, 256}, true},
      {{nullptr, 256, 257, 256}, false},   // row 256 starts at 65536
      {{nullptr, 255, 257, 255}, true},    // 65535 words
      {{nullptr, 400, 200, 400}, false},
      {{nullptr, 1, 1, 1}, true},
      {{nullptr, 32767, 2, 32767}, true},  // 65534 words
      {{nullptr, 32767, 3, 32767}, false},
  };
  // clang-format on
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  for (const auto& c : cases) {
    const Canvas& canvas = c.canvas;
    SCOPED_TRACE(testing::Message() << canvas.width << "x" << canvas.height << ", pitch " << canvas.pitch);
    EXPECT_EQ(PackedOffsets::IndicesFitSixteenBits(canvas), c.fits);
    if (!c.fits) {
      continue;
    }
    const PackedOffsets packed(canvas);
    const GeoPoint corners[4] = {PointAt(-100, 100), PointAt(canvas.width - 101, 100),
                                 PointAt(-100, 101 - canvas.height), PointAt(canvas.width - 101, 101 - canvas.height)};
    const __m128i indices =
        packed.PixelIndices(PackedOffsets::Of(offsets, &corners[0], &corners[1], &corners[2], &corners[3]));
    const std::int32_t words[4] = {
        PackedOffsets::SixteenBitIndex<0>(indices), PackedOffsets::SixteenBitIndex<1>(indices),
        PackedOffsets::SixteenBitIndex<2>(indices), PackedOffsets::SixteenBitIndex<3>(indices)};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(words[k], ProjectY(corners[k], state) * canvas.pitch + ProjectX(corners[k], state)) << "corner " << k;
    }
  }
}

TEST(PackedOffsets, LongEdgesAreThoseOfMoreThanOnePixelOnAnAxis) {
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  // Offsets of points inside the widest canvas that packs: from -100 to
  // 32666 on either axis, about the ends and about each other.
  const std::int32_t values[] = {-100, -99, -98, -1, 0, 1, 2, 3, 32664, 32665, 32666};
  for (const std::int32_t ax : values) {
    for (const std::int32_t ay : values) {
      for (const std::int32_t bx : values) {
        for (const std::int32_t by : values) {
          const GeoPoint a = PointAt(ax, ay);
          const GeoPoint b = PointAt(bx, by);
          // Edges a to b, b to a, a to a and a to b, from the points before.
          const __m128i quad = PackedOffsets::Of(offsets, &b, &a, &a, &b);
          const __m128i before = PackedOffsets::Of(offsets, &b, &b, &b, &a);
          const int mask = PackedOffsets::LongEdges(quad, PackedOffsets::Preceding(quad, before));
          const int longer = (std::abs(bx - ax) > 1 ? 0x3 : 0x0) | (std::abs(by - ay) > 1 ? 0xC : 0x0);
          EXPECT_EQ(mask, longer | longer << 4 | longer << 12) << ax << "," << ay << " " << bx << "," << by;
        }
      }
    }
  }
}

TEST(PackedOffsets, ThePointBeforeEach) {
  const MapState state = UnitState();
  const PlainOffsets offsets(state);
  GeoPoint p[8];
  for (int k = 0; k < 8; ++k) {
    p[k] = PointAt(10 * k + 1, -7 * k - 2);
  }
  const __m128i before = PackedOffsets::Of(offsets, &p[0], &p[1], &p[2], &p[3]);
  const __m128i quad = PackedOffsets::Of(offsets, &p[4], &p[5], &p[6], &p[7]);
  alignas(16) std::int16_t words[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), PackedOffsets::Preceding(quad, before));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(PackedColumn(words, k), ProjectX(p[3 + k], state)) << k;
    EXPECT_EQ(PackedRow(words, k), ProjectY(p[3 + k], state)) << k;
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(words), PackedOffsets::PrecedingAtStart(quad));
  const int from[4] = {4, 4, 5, 6};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(PackedColumn(words, k), ProjectX(p[from[k]], state)) << k;
    EXPECT_EQ(PackedRow(words, k), ProjectY(p[from[k]], state)) << k;
  }
}

}  // namespace
