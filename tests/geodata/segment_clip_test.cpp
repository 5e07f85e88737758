/*
 * Checks how a segment is clipped to a box: the side codes of single points, the verdict, the ends
 * left behind and the line of text traced on each pass. Hand-worked cases fix the results and the
 * trace exactly, and pairs with NaNs, infinities and huge values check that the passes stay
 * bounded. Random segments are compared with a second clip that solves for line parameters instead
 * of stepping from side to side. The clipper changes its arguments in place, so tests that need
 * the original ends pass copies, and a TraceCapture has to exist before the call whose trace it
 * should hold.
 */
#include "geodata/rebuild/segment_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geodata/trace/trace_writer.h"
#include "geodata_fixtures.h"
#include "trace_capture.h"

namespace {

// The box of every case: 0 to 10 on both axes.
constexpr double kXmin = 0.0, kYmin = 0.0, kXmax = 10.0, kYmax = 10.0;

TEST(OutCodes, StrictTestsPerSide) {
  EXPECT_EQ(ComputeOutCode({5, 5}, kXmin, kYmin, kXmax, kYmax), 0);
  EXPECT_EQ(ComputeOutCode({0, 10}, kXmin, kYmin, kXmax, kYmax), 0);  // on the edge is inside
  EXPECT_EQ(ComputeOutCode({-1, 5}, kXmin, kYmin, kXmax, kYmax), kOutLeft);
  EXPECT_EQ(ComputeOutCode({11, 5}, kXmin, kYmin, kXmax, kYmax), kOutRight);
  EXPECT_EQ(ComputeOutCode({5, -1}, kXmin, kYmin, kXmax, kYmax), kOutBelow);
  EXPECT_EQ(ComputeOutCode({5, 11}, kXmin, kYmin, kXmax, kYmax), kOutAbove);
  EXPECT_EQ(ComputeOutCode({-1, 11}, kXmin, kYmin, kXmax, kYmax), kOutLeft | kOutAbove);
  EXPECT_EQ(ComputeOutCode({11, -1}, kXmin, kYmin, kXmax, kYmax), kOutRight | kOutBelow);
}

// One segment with its expected outcome. Each trace entry is one pass, written as p0.x, p1.x,
// p0.y, p1.y and the slope, with two decimals and a newline.
struct ClipCase {
  const char* covers;
  GeoPoint p0, p1;
  bool accepted;
  GeoPoint out0, out1;  // compared only when accepted
  std::vector<std::string> trace;
};

// The traces show the order of work. For (-2, -2) to (2, 20) the slope is 22 / 4 = 5.5, and moving
// p0 to x = 0 gives y = -2 + 2 * 5.5 = 9. That end is now inside, so the ends are exchanged before
// the second line is traced. Then (2, 20) moves to y = 10, where x = 2 - 10 / 5.5 = 0.18, and the
// third pass accepts.
const ClipCase kClipCases[] = {
    {"both inside: one pass, unchanged", {1, 2}, {3, 4}, true, {1, 2}, {3, 4}, {"1.00 3.00 2.00 4.00 m=1.00\n"}},
    {"both left of the box: one pass, rejected", {-5, 1}, {-2, 3}, false, {}, {}, {"-5.00 -2.00 1.00 3.00 m=0.67\n"}},
    {"both above the box", {2, 12}, {8, 15}, false, {}, {}, {"2.00 8.00 12.00 15.00 m=0.50\n"}},
    {"both ends on the box edge: accepted unchanged",
     {0, 0},
     {10, 10},
     true,
     {0, 0},
     {10, 10},
     {"0.00 10.00 0.00 10.00 m=1.00\n"}},
    {"p0 inside, p1 outside: exchanged, the former p1 clipped",
     {5, 5},
     {15, 5},
     true,
     {10, 5},
     {5, 5},
     {"15.00 5.00 5.00 5.00 m=-0.00\n", "10.00 5.00 5.00 5.00 m=-0.00\n"}},
    {"p0 outside, p1 inside: p0 moved onto the edge",
     {-5, 5},
     {5, 5},
     true,
     {0, 5},
     {5, 5},
     {"-5.00 5.00 5.00 5.00 m=0.00\n", "0.00 5.00 5.00 5.00 m=0.00\n"}},
    {"outside on both sides, crossing: both clipped, exchanged",
     {-5, 5},
     {15, 5},
     true,
     {10, 5},
     {0, 5},
     {"-5.00 15.00 5.00 5.00 m=0.00\n", "15.00 0.00 5.00 5.00 m=-0.00\n", "10.00 0.00 5.00 5.00 m=-0.00\n"}},
    {"passing beside a corner: rejected after a boundary step",
     {-5, 8},
     {5, 18},
     false,
     {},
     {},
     {"-5.00 5.00 8.00 18.00 m=1.00\n", "0.00 5.00 13.00 18.00 m=1.00\n"}},
    {"vertical across the lower bound: x kept, no slope computed",
     {5, -5},
     {5, 5},
     true,
     {5, 0},
     {5, 5},
     {"5.00 5.00 -5.00 5.00 m=0.00\n", "5.00 5.00 0.00 5.00 m=0.00\n"}},
    {"p0 beyond two sides: two boundary steps",
     {-1, -3},
     {4, 7},
     true,
     {0.5, 0},
     {4, 7},
     {"-1.00 4.00 -3.00 7.00 m=2.00\n", "0.00 4.00 -1.00 7.00 m=2.00\n", "0.50 4.00 0.00 7.00 m=2.00\n"}},
    {"equal points inside", {3, 3}, {3, 3}, true, {3, 3}, {3, 3}, {"3.00 3.00 3.00 3.00 m=0.00\n"}},
    {"equal points outside", {20, 20}, {20, 20}, false, {}, {}, {"20.00 20.00 20.00 20.00 m=0.00\n"}},
    {"crossing two sides: one end clipped, exchanged, the other clipped",
     {-2, -2},
     {2, 20},
     true,
     {0.18181818181818182, 10},
     {0, 9},
     {"-2.00 2.00 -2.00 20.00 m=5.50\n", "2.00 0.00 20.00 9.00 m=5.50\n", "0.18 0.00 10.00 9.00 m=5.50\n"}},
    {"ends come to share x: the slope of the earlier pass is traced",
     {-5, 5},
     {0, 20},
     false,
     {},
     {},
     {"-5.00 0.00 5.00 20.00 m=3.00\n", "0.00 0.00 20.00 20.00 m=3.00\n"}},
};

// Fixture for the table only. The plain TEST cases below that share its name do not derive from
// it; the table's tests run under the prefix "Cases/".
class Clipping : public testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, ClipsInPlaceAndTracesEveryPass) {
  const ClipCase& c = GetParam();
  SCOPED_TRACE(c.covers);
  GeoPoint p0 = c.p0;
  GeoPoint p1 = c.p1;
  TraceCapture trace;
  const bool accepted = ClipSegmentToBox(p0, p1, kXmin, kYmin, kXmax, kYmax);
  EXPECT_EQ(accepted, c.accepted);
  // A rejected segment may already have been moved by a boundary step, as p0 is in the case
  // passing beside a corner, so its ends are not compared.
  if (c.accepted) {
    EXPECT_DOUBLE_EQ(p0.x, c.out0.x);
    EXPECT_DOUBLE_EQ(p0.y, c.out0.y);
    EXPECT_DOUBLE_EQ(p1.x, c.out1.x);
    EXPECT_DOUBLE_EQ(p1.y, c.out1.y);
  }
  // Compared for rejected segments too. Comparing the whole vectors also fixes the number of
  // passes.
  EXPECT_EQ(trace.Lines(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, Clipping, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& param) {
                           // The index is used because test names cannot hold the spaces and
                           // punctuation of `covers`. Inserting a case renumbers those after it.
                           return "Case" + std::to_string(param.index);
                         });

// No TraceCapture here, on purpose: one would take the line away from the standard output being
// checked.
TEST(ClipTrace, GoesToStandardOutputByDefault) {
  testing::internal::CaptureStdout();
  GeoPoint p0{1, 2};
  GeoPoint p1{3, 4};
  ClipSegmentToBox(p0, p1, kXmin, kYmin, kXmax, kYmax);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.00 3.00 2.00 4.00 m=1.00\n");
}

TEST(Clipping, EndsForCoordinatesThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const GeoPoint awkward[] = {{nan, 1},   {1, nan},    {inf, 5},        {-inf, 5},       {5, inf}, {5, -inf},
                              {inf, inf}, {-inf, inf}, {1e308, -1e308}, {-1e308, 1e308}, {5, 5},   {-5, 15}};
  // Ordered pairs, each point with itself included, since the clipper treats its two ends
  // differently.
  for (const GeoPoint& a : awkward) {
    for (const GeoPoint& b : awkward) {
      GeoPoint p0 = a;
      GeoPoint p1 = b;
      TraceCapture trace;
      const bool accepted = ClipSegmentToBox(p0, p1, kXmin, kYmin, kXmax, kYmax);
      // One line is traced per pass, so the line count is the pass count.
      const std::size_t passes = trace.Lines().size();
      EXPECT_GE(passes, 1u);
      EXPECT_LE(passes, static_cast<std::size_t>(kMaxClipPasses));
      if (accepted) {
        // Accepted ends lie in the box: never a NaN or an infinity.
        EXPECT_EQ(ComputeOutCode(p0, kXmin, kYmin, kXmax, kYmax), 0);
        EXPECT_EQ(ComputeOutCode(p1, kXmin, kYmin, kXmax, kYmax), 0);
        // Needed beside the codes: a NaN compares false with every bound, so a code of 0 from <
        // and > tests alone would not rule it out.
        EXPECT_TRUE(std::isfinite(p0.x) && std::isfinite(p0.y) && std::isfinite(p1.x) && std::isfinite(p1.y));
      }
    }
  }
}

// An independent clip, parametric (Liang-Barsky): the part of p0 + t (p1 -
// p0), t in [0, 1], inside the box; false when there is none.
bool ParametricClip(GeoPoint p0, GeoPoint p1, double xmin, double ymin, double xmax, double ymax, double& tEnter,
                    double& tLeave) {
  const double dx = p1.x - p0.x;
  const double dy = p1.y - p0.y;
  // The sides in the order left, right, below, above. A point at t is within side k when t * p[k]
  // <= q[k].
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {p0.x - xmin, xmax - p0.x, p0.y - ymin, ymax - p0.y};
  tEnter = 0.0;
  tLeave = 1.0;
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so no t crosses it: it is wholly beyond when q[k] is
    // negative, and a segment lying on the side (q[k] of 0) stays.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) {
        return false;
      }
    } else {
      const double t = q[k] / p[k];
      // A negative p[k] means heading inward across the side, which can only raise tEnter; a
      // positive one heads outward and can only lower tLeave. From (-5, 5) to (15, 5), the left
      // side gives -5 / -20 = 0.25 and the right side 15 / 20 = 0.75, the points x = 0 and x = 10.
      if (p[k] < 0.0) {
        tEnter = std::max(tEnter, t);
      } else {
        tLeave = std::min(tLeave, t);
      }
    }
  }
  // Equality counts as a hit: the segment touches the box in a single point.
  return tEnter <= tLeave;
}

GeoPoint At(GeoPoint p0, GeoPoint p1, double t) { return {p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)}; }

TEST(Clipping, AgreesWithAParametricClipOnRandomSegments) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coordinate(-30.0, 40.0);
  std::uniform_int_distribution<int> grid(-3, 13);  // ends on the box edge now and then
  const tolvern_test::TraceCapture discarded;       // the clipper traces every pass
  const double eps = 1e-9;
  int accepted = 0;
  int rejected = 0;
  for (int n = 0; n < 200000; ++n) {
    const bool onGrid = n % 4 == 0;
    const GeoPoint a = onGrid ? GeoPoint{double(grid(random)), double(grid(random))}
                              : GeoPoint{coordinate(random), coordinate(random)};
    const GeoPoint b = onGrid ? GeoPoint{double(grid(random)), double(grid(random))}
                              : GeoPoint{coordinate(random), coordinate(random)};
    GeoPoint p0 = a;
    GeoPoint p1 = b;
    const bool got = ClipSegmentToBox(p0, p1, kXmin, kYmin, kXmax, kYmax);
    double t0 = 0;
    double t1 = 0;
    // The two clips may round differently where a segment only grazes the box, so a verdict is
    // demanded only when boxes slightly smaller or larger agree on it. From (-1, 1) to (1, -1) the
    // line passes through the corner (0, 0): it misses the shrunk box and meets the grown one, and
    // either answer passes.
    const bool meetsShrunk = ParametricClip(a, b, kXmin + eps, kYmin + eps, kXmax - eps, kYmax - eps, t0, t1);
    const bool meetsGrown = ParametricClip(a, b, kXmin - eps, kYmin - eps, kXmax + eps, kYmax + eps, t0, t1);
    if (meetsShrunk) {
      ASSERT_TRUE(got) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
    if (!meetsGrown) {
      ASSERT_FALSE(got) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
    if (!got) {
      ++rejected;
      continue;
    }
    ++accepted;
    // No tolerance here: an accepted end even one rounding step beyond a bound would fail.
    ASSERT_EQ(ComputeOutCode(p0, kXmin, kYmin, kXmax, kYmax), 0);
    ASSERT_EQ(ComputeOutCode(p1, kXmin, kYmin, kXmax, kYmax), 0);
    // The ends come back exchanged exactly when the second end lay outside.
    const bool exchanged = ComputeOutCode(b, kXmin, kYmin, kXmax, kYmax) != 0;
    // Run again on the exact box, because the two calls above left t0 and t1 for the resized ones.
    ParametricClip(a, b, kXmin, kYmin, kXmax, kYmax, t0, t1);
    const GeoPoint enter = At(a, b, t0);
    const GeoPoint leave = At(a, b, t1);
    // Puts the ends back in the direction from a to b. For (-5, 5) to (15, 5) the clipper returns
    // p0 = (10, 5) and p1 = (0, 5), while enter is (0, 5).
    const GeoPoint& first = exchanged ? p1 : p0;
    const GeoPoint& second = exchanged ? p0 : p1;
    const double tolerance = 1e-7;
    ASSERT_NEAR(first.x, enter.x, tolerance) << n;
    ASSERT_NEAR(first.y, enter.y, tolerance) << n;
    ASSERT_NEAR(second.x, leave.x, tolerance) << n;
    ASSERT_NEAR(second.y, leave.y, tolerance) << n;
  }
  // Guards against a run in which one of the two outcomes hardly occurs and its checks prove
  // little.
  EXPECT_GT(accepted, 10000);
  EXPECT_GT(rejected, 10000);
}

}  // namespace
