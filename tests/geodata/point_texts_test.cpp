#include "geodata/trace/point_texts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "geodata/line_set/geo_types.h"
#include "geodata/trace/first_pass.h"
#include "geodata/trace/packed_fixed2.h"

namespace {

// The packed text of `value` read from printf's "%.2f": the sign bit, then
// the hundredths of a text below 256 in magnitude.
PackedFixed2 PackedFromPrintf(double value) {
  if (!std::isfinite(value)) {
    return kNotPacked;
  }
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::uint64_t hundredths = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      hundredths = hundredths * 10 + static_cast<std::uint64_t>(*c - '0');
      if (hundredths >= kPackedFixed2Limit) {
        return kNotPacked;
      }
    }
  }
  return static_cast<PackedFixed2>((std::signbit(value) ? kPackedFixed2Limit : 0) + hundredths);
}

// What Build must give polyline `s`, worked out point by point.
struct ExpectedTexts {
  std::vector<PackedPoint> points;
  std::vector<PackedFixed2> slopes;
  bool copiesWhole = true;
};

ExpectedTexts Expect(const LineSegment& s) {
  ExpectedTexts expected;
  for (std::uint32_t j = 0; j < s.pointCount; ++j) {
    const GeoPoint p = s.points[j];
    const PackedPoint texts{PackedFromPrintf(p.x), PackedFromPrintf(p.y)};
    expected.points.push_back(texts);
    expected.slopes.push_back(j + 1 < s.pointCount ? PackedFromPrintf(FirstPassSlope(p, s.points[j + 1])) : kNotPacked);
    const bool inBox = p.x >= s.minX && p.x <= s.maxX && p.y >= s.minY && p.y <= s.maxY;
    const bool gap = p.x == 0.0 && p.y == 0.0;
    expected.copiesWhole = expected.copiesWhole && inBox && !gap && texts.x != kNotPacked && texts.y != kNotPacked;
  }
  return expected;
}

// A coordinate as the sets hold them, with every kind that decides a
// polyline's texts among them: six-decimal values, zeros of both signs
// (the gap marker among them), values at a tie of the hundredths, values
// packed as 0.00 or -0.00 that are not zero, NaNs, values of 256 and more.
double Coordinate(std::mt19937& random) {
  const auto pick = random() % 16;
  const auto micro = static_cast<double>(static_cast<std::int32_t>(random() % 360000001) - 180000000);
  switch (pick) {
    case 0:
      return 0.0;
    case 1:
      return -0.0;
    case 2:
      return static_cast<double>(static_cast<std::int32_t>(random() % 51201) - 25600) / 100.0 + 0.005;
    case 3:
      return static_cast<double>(static_cast<std::int32_t>(random() % 9) - 4) / 1e3;
    case 4:
      return std::numeric_limits<double>::quiet_NaN();
    case 5:
      return micro / 1e6 + (micro < 0 ? -256.0 : 256.0);
    default:
      return micro / 1e6;
  }
}

class PointTextsBuild : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
};

// Build against a point-by-point reference on random polylines whose
// boxes sometimes leave a point out, with printf as the formatter.
TEST_F(PointTextsBuild, EveryPointEdgeAndPolylineAsItsOwnTextsGive) {
  std::mt19937 random(20270104);
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t count = 1 + random() % 300;
    std::vector<std::vector<GeoPoint>> points(count);
    std::vector<LineSegment> segments(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t n = random() % 4 == 0 ? random() % 3 : random() % 40;
      // A polyline of few kinds, so that many are copied whole: mostly
      // six-decimal values, with another kind now and then.
      for (std::uint32_t j = 0; j < n; ++j) {
        const bool plain = random() % 8 != 0;
        GeoPoint p{plain ? static_cast<double>(static_cast<std::int32_t>(random() % 3600001) - 1800000) / 1e4
                         : Coordinate(random),
                   plain ? static_cast<double>(static_cast<std::int32_t>(random() % 1800001) - 900000) / 1e4
                         : Coordinate(random)};
        if (random() % 64 == 0) {
          p = GeoPoint{0.0, 0.0};
        }
        points[k].push_back(p);
      }
      // Some boxes leave points out, some hold values of 256 and more.
      const auto box = random() % 8;
      const double margin = box < 2 ? -0.5 : box < 4 ? 1000.0 : 0.0;
      segments[k] = LineSegment{static_cast<std::int32_t>(k), -180.0 - margin, -90.0 - margin, 180.0 + margin,
                                90.0 + margin, n, n > 0 || random() % 2 == 0 ? points[k].data() : nullptr};
    }
    PointTexts texts;
    texts.Build(segments.data(), count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const LineSegment& s = segments[k];
      const PolylineTexts clipped = texts.OfClipped(k);
      const PolylineTexts whole = texts.Of(k);
      if (s.points == nullptr || s.pointCount == 0) {
        EXPECT_EQ(clipped.points, nullptr);
        EXPECT_EQ(whole.points != nullptr, s.pointCount == 0) << "polyline " << k;
        continue;
      }
      const ExpectedTexts expected = Expect(s);
      ASSERT_NE(clipped.points, nullptr);
      EXPECT_EQ(whole.points != nullptr, expected.copiesWhole) << "round " << round << ", polyline " << k;
      for (std::uint32_t j = 0; j < s.pointCount; ++j) {
        ASSERT_EQ(clipped.points[j].x, expected.points[j].x) << "x " << s.points[j].x;
        ASSERT_EQ(clipped.points[j].y, expected.points[j].y) << "y " << s.points[j].y;
        ASSERT_EQ(clipped.slopes[j], expected.slopes[j]) << "polyline " << k << ", edge " << j;
      }
    }
  }
}

// Values at every border of the packed texts' short path, in every lane of
// a step of Build (point j or j + 1 of a pair, x or y, or a point left over
// at the end), and edges whose slopes lie at such borders: ties of the
// hundredths and the doubles beside them, values near 256 and 2^24, zeros
// of both signs, NaNs, infinities, the smallest doubles, and equal x for a
// vertical edge. Build must give what printf's texts give for each.
TEST_F(PointTextsBuild, ValuesAtTheBordersOfTheShortPathInEveryLane) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> borders = {0.0,    -0.0,     0.005,     -0.005,    0.015,      0.125,       -0.125,      1.005,
                                 2.675,  255.99,   255.994,   255.995,   255.996,    256.0,       -255.995,    -256.0,
                                 99.995, -0.0049,  1e-300,    -4.9e-324, 16777216.0, 21474836.47, 21474836.48, 1e300,
                                 -1e300, infinity, -infinity, nan,       180.0,      -180.0,      90.0,        0.5};
  // Each tie of the hundredths below 256 once in ten, with the doubles on
  // both sides of it.
  for (std::int32_t cents = -25600; cents <= 25600; cents += 10) {
    const double tie = static_cast<double>(cents) / 100.0 + 0.005;
    borders.push_back(tie);
    borders.push_back(std::nextafter(tie, 1e9));
    borders.push_back(std::nextafter(tie, -1e9));
  }
  std::mt19937 random(5150);
  const auto pick = [&random, &borders] { return borders[random() % borders.size()]; };
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t count = 1 + random() % 200;
    std::vector<std::vector<GeoPoint>> points(count);
    std::vector<LineSegment> segments(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t n = 1 + random() % 9;
      for (std::uint32_t j = 0; j < n; ++j) {
        const auto kind = random() % 4;
        GeoPoint p{
            kind == 0 ? pick() : static_cast<double>(static_cast<std::int32_t>(random() % 3600001) - 1800000) / 1e4,
            kind == 1 ? pick() : static_cast<double>(static_cast<std::int32_t>(random() % 1800001) - 900000) / 1e4};
        if (kind == 2 && j > 0) {
          // An edge whose slope is a border value: a rise of it over a run
          // of 1, or no run at all.
          const GeoPoint previous = points[k].back();
          p = random() % 4 == 0 ? GeoPoint{previous.x, p.y} : GeoPoint{previous.x + 1.0, previous.y + pick()};
        }
        points[k].push_back(p);
      }
      segments[k] = LineSegment{static_cast<std::int32_t>(k), -1e301, -1e301, 1e301, 1e301, n, points[k].data()};
    }
    PointTexts texts;
    texts.Build(segments.data(), count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const LineSegment& s = segments[k];
      const ExpectedTexts expected = Expect(s);
      const PolylineTexts clipped = texts.OfClipped(k);
      ASSERT_NE(clipped.points, nullptr);
      EXPECT_EQ(texts.Of(k).points != nullptr, expected.copiesWhole) << "round " << round << ", polyline " << k;
      for (std::uint32_t j = 0; j < s.pointCount; ++j) {
        ASSERT_EQ(clipped.points[j].x, expected.points[j].x) << "x " << s.points[j].x << ", point " << j;
        ASSERT_EQ(clipped.points[j].y, expected.points[j].y) << "y " << s.points[j].y << ", point " << j;
        ASSERT_EQ(clipped.slopes[j], expected.slopes[j])
            << "edge " << j << " slope " << (j + 1 < s.pointCount ? FirstPassSlope(s.points[j], s.points[j + 1]) : 0.0);
      }
    }
  }
}

// The gap marker in each of its forms, and the points beside it that pack
// alike but are no gap, each in a polyline of its own otherwise copied whole.
TEST_F(PointTextsBuild, OnlyAPointAtZeroZeroStopsACopyOfTheWhole) {
  const std::vector<std::pair<GeoPoint, bool>> cases = {
      {{0.0, 0.0}, false},     {{-0.0, 0.0}, false},   {{0.0, -0.0}, false},    {{-0.0, -0.0}, false},
      {{0.001, 0.0}, true},    {{0.0, -0.001}, true},  {{-0.004, 0.004}, true}, {{10.24, 0.0}, true},
      {{0.0, 81.92}, true},    {{-10.24, -0.0}, true}, {{163.84, 81.92}, true}, {{1.0, 1.0}, true},
  };
  std::vector<std::vector<GeoPoint>> points;
  std::vector<LineSegment> segments;
  for (const auto& [point, whole] : cases) {
    points.push_back({GeoPoint{5.0, 5.0}, point, GeoPoint{6.0, 6.0}});
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    segments.push_back(LineSegment{static_cast<std::int32_t>(k), -180.0, -90.0, 180.0, 90.0, 3, points[k].data()});
  }
  PointTexts texts;
  texts.Build(segments.data(), static_cast<std::uint32_t>(segments.size()));
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(texts.Of(static_cast<std::uint32_t>(k)).points != nullptr, cases[k].second)
        << "(" << cases[k].first.x << ", " << cases[k].first.y << ")";
  }
}

}  // namespace
