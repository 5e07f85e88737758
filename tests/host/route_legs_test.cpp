// The route's binary search against a walk from the first waypoint that
// measures and sums the legs in order: the same point and heading, bit for
// bit, at every distance tried, leg boundaries and zero-length legs
// included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "route_legs.h"

using namespace tolvern_host;

namespace {

struct RoutePoint {
  GeoDegrees position;
  double headingDegrees = 0.0;
};

RoutePoint WalkFromTheStart(const std::vector<GeoDegrees>& waypoints, double travelledFeet) {
  RoutePoint point;
  double start = 0.0;
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    const double leg = GreatCircleFeet(waypoints[i - 1], waypoints[i]);
    const double end = start + leg;
    if (travelledFeet < end) {
      point.position =
          InterpolateGreatCircle(waypoints[i - 1], waypoints[i], leg > 0.0 ? (travelledFeet - start) / leg : 0.0);
      point.headingDegrees = InitialBearingDegrees(point.position, waypoints[i]);
      return point;
    }
    start = end;
  }
  if (!waypoints.empty()) point.position = waypoints.back();
  if (waypoints.size() >= 2) {
    point.headingDegrees = InitialBearingDegrees(waypoints[waypoints.size() - 2], waypoints.back());
  }
  return point;
}

// The distances at which a leg begins, summed as the walk sums them.
std::vector<double> LegStarts(const std::vector<GeoDegrees>& waypoints) {
  std::vector<double> starts{0.0};
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    starts.push_back(starts.back() + GreatCircleFeet(waypoints[i - 1], waypoints[i]));
  }
  return starts;
}

void ExpectSameBits(const RoutePoint& found, const RoutePoint& walked, double travelledFeet) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(found.position.latitude),
            std::bit_cast<std::uint64_t>(walked.position.latitude))
      << "at " << travelledFeet << " ft";
  EXPECT_EQ(std::bit_cast<std::uint64_t>(found.position.longitude),
            std::bit_cast<std::uint64_t>(walked.position.longitude))
      << "at " << travelledFeet << " ft";
  EXPECT_EQ(std::bit_cast<std::uint64_t>(found.headingDegrees), std::bit_cast<std::uint64_t>(walked.headingDegrees))
      << "at " << travelledFeet << " ft";
}

TEST(RouteLegs, FindsWhatTheWalkFromTheStartFinds) {
  // A zig-zag of 400 waypoints with repeated ones (legs of length zero),
  // one across the antimeridian.
  std::vector<GeoDegrees> zigzag;
  for (int i = 0; i < 400; ++i) {
    zigzag.push_back({50.0 + 0.3 * std::sin(i * 0.7), -5.5 + 0.4 * std::cos(i * 0.31)});
    if (i % 37 == 5) zigzag.push_back(zigzag.back());
  }
  struct Case {
    const char* what;
    std::vector<GeoDegrees> waypoints;
  };
  // clang-format off
  const Case cases[] = {
      {"no waypoint",                      {}},
      {"one waypoint: standing",           {{47.0, 8.0}}},
      {"one leg",                          {{0.0, 0.0}, {1.0, 0.0}}},
      {"a leg of zero length first",       {{0.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}}},
      {"a leg of zero length last",        {{0.0, 0.0}, {1.0, 1.0}, {1.0, 1.0}}},
      {"across the antimeridian",          {{65.6, 179.7}, {65.8, -179.6}, {66.0, -179.0}}},
      {"a long zig-zag with repeats",      zigzag},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RouteLegs legs(c.waypoints);
    const std::vector<double> starts = LegStarts(c.waypoints);
    const double length = starts.back();
    EXPECT_EQ(legs.LengthFeet(), length);
    std::vector<double> distances = {0.0, -0.0, length, length * 2.0, 1e30};
    // Each leg's start exactly, and the doubles either side of it.
    for (double start : starts) {
      distances.push_back(start);
      distances.push_back(std::nextafter(start, -1.0));
      distances.push_back(std::nextafter(start, 1e300));
    }
    // And many distances spread over the route, as frames fall.
    for (int i = 0; i <= 5000; ++i) distances.push_back(length * i / 4999.0);
    for (double travelled : distances) {
      if (travelled < 0.0) continue;  // the flight never asks for a distance before the start
      ExpectSameBits({legs.PositionAt(travelled), legs.HeadingAt(travelled)}, WalkFromTheStart(c.waypoints, travelled),
                     travelled);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
