/*
 * Checks where a scenario puts its own vehicle and the traffic at a given number of seconds, and
 * how positions and routes are read from text. The tests fill in a route, a speed and traffic, ask
 * for positions, and measure the answers with the great circle helpers. Traffic is placed by
 * bearing and distance from the own vehicle, so its results depend on the route as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scenario.h"

using namespace tolvern_host;

namespace {

// A knot is one nautical mile an hour, hence the 3600 seconds; the result is about 1.688 feet per
// second.
constexpr double kFeetPerSecondAtOneKnot = kFeetPerNauticalMile / 3600.0;

TEST(Scenario, RouteIsFlownAtSpeedAndEndsAtTheLastPoint) {
  Scenario scenario;
  scenario.route = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}};
  scenario.speedKnots = 360.0;
  // One degree of latitude is about 60 nautical miles, so at 360 knots this leg takes about 600
  // seconds. Half that time is the middle of the first leg, and one and a half times it is close
  // to the middle of the second.
  double leg = GreatCircleFeet({0.0, 0.0}, {1.0, 0.0});
  double legSeconds = leg / (360.0 * kFeetPerSecondAtOneKnot);

  GeoDegrees start = scenario.PositionAt(0.0);
  EXPECT_EQ(start.latitude, 0.0);
  EXPECT_EQ(start.longitude, 0.0);
  GeoDegrees half = scenario.PositionAt(legSeconds / 2.0);
  EXPECT_NEAR(half.latitude, 0.5, 1e-9);
  EXPECT_NEAR(half.longitude, 0.0, 1e-9);
  EXPECT_NEAR(scenario.HeadingAt(legSeconds / 2.0), 0.0, 1e-6);
  GeoDegrees second = scenario.PositionAt(legSeconds * 1.5);
  EXPECT_NEAR(second.latitude, 1.0, 1e-4);  // on the great circle along 1N, a little north of it
  EXPECT_NEAR(second.longitude, 0.5, 1e-3);
  EXPECT_NEAR(scenario.HeadingAt(legSeconds * 1.5), 90.0, 0.1);
  // Ten leg times is far beyond the whole route; the position is held at the last point exactly,
  // not carried on past it.
  GeoDegrees end = scenario.PositionAt(legSeconds * 10.0);
  EXPECT_EQ(end.latitude, 1.0);
  EXPECT_EQ(end.longitude, 1.0);
  EXPECT_NEAR(scenario.RouteLengthFeet(), leg + GreatCircleFeet({1.0, 0.0}, {1.0, 1.0}), 1e-6);

  scenario.framesPerSecond = 20.0;
  EXPECT_EQ(scenario.SecondsAt(50), 2.5);
}

TEST(Scenario, StandingVehicleAndMovingTraffic) {
  Scenario scenario;
  scenario.route = {{47.0, 8.0}};
  scenario.speedKnots = 500.0;  // one point: stays put whatever the speed
  EXPECT_EQ(scenario.PositionAt(100.0).latitude, 47.0);
  // The first object has no speed and must stay where it is. The second starts due north and moves
  // on course 180 at 100 knots, about 10,127 feet in the 60 seconds below.
  scenario.traffic = {{90.0, 100000.0, 0.0, 0.0}, {0.0, 50000.0, 180.0, 100.0}};
  std::vector<GeoDegrees> now = scenario.TrafficAt(0.0);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_NEAR(GreatCircleFeet({47.0, 8.0}, now[0]), 100000.0, 0.01);
  EXPECT_NEAR(InitialBearingDegrees({47.0, 8.0}, now[0]), 90.0, 1e-6);
  std::vector<GeoDegrees> later = scenario.TrafficAt(60.0);
  EXPECT_EQ(later[0].latitude, now[0].latitude);
  EXPECT_NEAR(GreatCircleFeet(now[1], later[1]), 100.0 * kFeetPerSecondAtOneKnot * 60.0, 0.01);
  EXPECT_LT(later[1].latitude, now[1].latitude);  // moving south
}

TEST(Scenario, EscortsKeepTheirDistanceFromTheFlyingVehicleAndCircleIt) {
  Scenario scenario;
  scenario.route = {{50.0, -5.0}, {52.0, -3.0}};
  scenario.speedKnots = 480.0;
  TrafficSpec escort;
  escort.bearingDegrees = 45.0;
  escort.distanceFeet = 60000.0;
  escort.speedKnots = 60.0;
  escort.escort = true;
  scenario.traffic = {escort};
  for (double seconds : {0.0, 120.0, 600.0}) {
    GeoDegrees own = scenario.PositionAt(seconds);
    GeoDegrees object = scenario.TrafficAt(seconds).at(0);
    EXPECT_NEAR(GreatCircleFeet(own, object), 60000.0, 0.01) << seconds;
    // Distance flown divided by the radius is the angle in radians, here turned into degrees. At
    // 120 seconds, 60 knots cover about 12,152 feet of a 60,000 foot circle, or 11.6 degrees, so
    // the bearing goes from 45 to about 56.6.
    double turned = 60.0 * kFeetPerSecondAtOneKnot * seconds / 60000.0 * 180.0 / 3.141592653589793;
    EXPECT_NEAR(InitialBearingDegrees(own, object), std::fmod(45.0 + turned, 360.0), 1e-6) << seconds;
  }
  for (const TrafficSpec& object : Scenario::EscortTraffic(6)) {
    EXPECT_TRUE(object.escort);
    EXPECT_GT(object.speedKnots, 0.0);
  }
}

TEST(Scenario, SpreadTrafficPutsEveryThirdBeyondTheLimit) {
  std::vector<TrafficSpec> traffic = Scenario::SpreadTraffic(12);
  ASSERT_EQ(traffic.size(), 12u);
  for (std::size_t i = 0; i < traffic.size(); ++i) {
    // For twelve objects these are the indices 2, 5, 8 and 11.
    if (i % 3 == 2) {
      EXPECT_GT(traffic[i].distanceFeet, 151900.0) << i;
    } else {
      EXPECT_LT(traffic[i].distanceFeet, 151900.0) << i;
    }
  }
}

TEST(Scenario, ParsePositionsAndRoutes) {
  GeoDegrees p;
  EXPECT_TRUE(ParsePosition("47.4,8.5", p));
  EXPECT_EQ(p.latitude, 47.4);
  EXPECT_EQ(p.longitude, 8.5);
  EXPECT_TRUE(ParsePosition("-33.5, -70.25", p));
  EXPECT_EQ(p.longitude, -70.25);
  // In turn: nothing, one number, a wrong separator, latitude above 90, longitude above 180,
  // letters, a third number, a value too large for a double, and a NaN, which compares false with
  // both limits and so needs its own care in a range check.
  for (const char* bad : {"", "47.4", "47.4;8.5", "91,0", "0,181", "a,b", "1,2,3", "1e400,0", "nan,0"}) {
    EXPECT_FALSE(ParsePosition(bad, p)) << bad;
  }
  std::vector<GeoDegrees> route;
  // A semicolon after the last point is accepted, but an empty point between two others is not.
  EXPECT_TRUE(ParseRoute("47,8;48,9;49,10;", route));
  EXPECT_EQ(route.size(), 3u);
  EXPECT_EQ(route[2].longitude, 10.0);
  EXPECT_FALSE(ParseRoute("47,8;;48,9", route));
  EXPECT_FALSE(ParseRoute("", route));
  EXPECT_EQ(route.size(), 3u);  // unchanged by a failed parse
}

}  // namespace
