// A run's box says "may meet" for every view box that meets the box of one
// of its polylines, by the rebuild's strict test, whatever the boxes hold.
#include "geodata/rebuild/block_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

bool Meets(const LineSegment& s, const GeoBox& view) {
  return view.xmin < s.maxX && view.xmax > s.minX && view.ymin < s.maxY && view.ymax > s.minY;
}

// The first polyline whose box meets `view` while its run's box says none
// does; segments.size() when there is none.
std::size_t FirstMissed(const BlockBoxes& blocks, const std::vector<LineSegment>& segments, const GeoBox& view) {
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const auto block = static_cast<std::uint32_t>(k / BlockBoxes::kPolylinesPerBlock);
    if (Meets(segments[k], view) && !blocks.MayMeet(block, view.xmin, view.ymin, view.xmax, view.ymax)) {
      return k;
    }
  }
  return segments.size();
}

// Runs of polylines near one another, as the data pipeline lays them out,
// with boxes that are not numbers, infinite, inverted or points, and a last
// run that is not full.
std::vector<LineSegment> Polylines(std::mt19937& random) {
  std::uniform_real_distribution<double> centre(-170.0, 170.0);
  std::uniform_real_distribution<double> near(-2.0, 2.0);
  std::uniform_real_distribution<double> size(0.0, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<LineSegment> segments;
  double cx = 0.0;
  double cy = 0.0;
  for (int k = 0; k < 32 * 40 + 7; ++k) {
    if (k % 32 == 0) {
      cx = centre(random);
      cy = centre(random) / 2.0;
    }
    LineSegment s{k, cx + near(random), cy + near(random), 0.0, 0.0, 0, nullptr};
    s.maxX = s.minX + size(random);
    s.maxY = s.minY + size(random);
    switch (k % 37) {
      case 3:
        s.minX = nan;
        break;
      case 5:
        s.maxY = nan;
        break;
      case 7:
        s.maxX = inf;
        break;
      case 11:
        std::swap(s.minX, s.maxX);
        break;
      case 13:
        s.maxX = s.minX;
        s.maxY = s.minY;
        break;
      default:
        break;
    }
    segments.push_back(s);
  }
  return segments;
}

TEST(BlockBoxes, SayMayMeetWheneverAPolylineOfTheRunMeetsTheView) {
  std::mt19937 random(61);
  const std::vector<LineSegment> segments = Polylines(random);
  BlockBoxes blocks;
  blocks.Build(segments.data(), static_cast<std::uint32_t>(segments.size()));
  std::uniform_real_distribution<double> centre(-180.0, 180.0);
  std::uniform_real_distribution<double> reach(0.01, 8.0);
  int skipped = 0;
  for (int v = 0; v < 2000; ++v) {
    const double x = centre(random);
    const double y = centre(random) / 2.0;
    const double r = reach(random);
    const GeoBox view{x - r, y - r, x + r, y + r};
    ASSERT_EQ(FirstMissed(blocks, segments, view), segments.size()) << x << " " << y << " " << r;
    for (std::uint32_t b = 0; b * BlockBoxes::kPolylinesPerBlock < segments.size(); ++b) {
      skipped += blocks.MayMeet(b, view.xmin, view.ymin, view.xmax, view.ymax) ? 0 : 1;
    }
  }
  EXPECT_GT(skipped, 2000 * 30) << "most runs lie outside a view";
}

// The check above fails for boxes made from polylines smaller than the
// ones tested, and without boxes every run may meet.
TEST(BlockBoxes, ACheckOfBoxesTooSmallFails) {
  std::mt19937 random(67);
  std::vector<LineSegment> segments = Polylines(random);
  std::vector<LineSegment> shrunk = segments;
  for (LineSegment& s : shrunk) {
    // Each polyline moved far west, so that the runs' boxes miss the
    // polylines as they are.
    s.maxX = s.minX - 99.5;
    s.minX -= 100.0;
  }
  BlockBoxes blocks;
  blocks.Build(shrunk.data(), static_cast<std::uint32_t>(shrunk.size()));
  const LineSegment& some = segments[64];
  const GeoBox view{some.minX, some.minY, some.maxX, some.maxY};
  EXPECT_LT(FirstMissed(blocks, segments, view), segments.size());
  BlockBoxes none;
  EXPECT_TRUE(none.MayMeet(0, 0.0, 0.0, 1.0, 1.0));
}

}  // namespace
