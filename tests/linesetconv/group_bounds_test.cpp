// The box read front to back equals the box of the walk from the group's
// last point back to its first, bit for bit, with signed zeros. (Values that
// are not finite never reach a box: the converter leaves them out.)
#include "group_bounds.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using linesetconv::Bounds;
using linesetconv::GroupBounds;

struct Point {
  double x;
  double y;
};

struct PlainBounds {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

// Leaves the flags false and the integer and millionths zero, so only the double takes part in
// these tests.
linesetconv::DecimalValue Number(double value) { return {value, false, false, 0, 0}; }

PlainBounds Plain(const Bounds& box) { return {box.xmin.value, box.ymin.value, box.xmax.value, box.ymax.value}; }

PlainBounds WalkedBackwards(const std::vector<Point>& points) {
  PlainBounds box;
  bool first = true;
  // The strict comparisons below keep the value met first when two are equal. Walking from the
  // back, that is the later point, which decides between 0.0 and -0.0.
  for (auto p = points.rbegin(); p != points.rend(); ++p) {
    if (first) {
      box = {p->x, p->y, p->x, p->y};
      first = false;
      continue;
    }
    if (p->x < box.xmin) {
      box.xmin = p->x;
    }
    if (p->y < box.ymin) {
      box.ymin = p->y;
    }
    if (p->x > box.xmax) {
      box.xmax = p->x;
    }
    if (p->y > box.ymax) {
      box.ymax = p->y;
    }
  }
  return box;
}

// Needed because == calls 0.0 and -0.0 equal, which would hide a wrong choice between them.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ConverterGroupBounds, EqualsTheBackwardWalk) {
  // Both zeros are in the pool so that ties between them are frequent. The remainder by 9 below
  // must match the number of entries.
  const double pool[] = {-1.0, 0.0, -0.0, 1.0, 2.5, -180.0, 90.0, 1e40, -1e40};
  std::mt19937 random(5);
  for (int trial = 0; trial < 20000; ++trial) {
    // One to seven points, so the empty group is not tried here.
    std::vector<Point> points(1 + random() % 7);
    for (Point& p : points) {
      p = {pool[random() % 9], pool[random() % 9]};
    }
    GroupBounds bounds;
    for (const Point& p : points) {
      bounds.Add(Number(p.x), Number(p.y));
    }
    const PlainBounds got = Plain(bounds.Box());
    const PlainBounds want = WalkedBackwards(points);
    ASSERT_TRUE(SameBits(got.xmin, want.xmin) && SameBits(got.ymin, want.ymin) && SameBits(got.xmax, want.xmax) &&
                SameBits(got.ymax, want.ymax))
        << "trial " << trial;
    ASSERT_EQ(bounds.Count(), static_cast<std::int32_t>(points.size()));
  }
}

TEST(ConverterGroupBounds, LaterZeroWinsATie) {
  GroupBounds bounds;
  bounds.Add(Number(0.0), Number(-0.0));
  bounds.Add(Number(-0.0), Number(0.0));
  // In x the -0.0 came second and must be both least and greatest; in y the order is reversed, so
  // the positive zero must win.
  EXPECT_TRUE(std::signbit(bounds.Box().xmin.value));
  EXPECT_TRUE(std::signbit(bounds.Box().xmax.value));
  EXPECT_FALSE(std::signbit(bounds.Box().ymin.value));
}

}  // namespace
