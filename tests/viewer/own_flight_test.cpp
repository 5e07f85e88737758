#include "own_flight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvern_host::viewer {
namespace {

constexpr double kFeetPerDegree = kEarthRadiusFeet * 3.14159265358979323846 / 180.0;

TEST(OwnFlight, TurnsAndSpeedsInSteadySteps) {
  OwnFlight flight({47.0, 8.0}, 0.0, 0.0);
  flight.Turn(-kTurnStepDegrees);
  EXPECT_DOUBLE_EQ(flight.headingDegrees(), 355.0);
  for (int i = 0; i < 72; ++i) flight.Turn(kTurnStepDegrees);  // a full circle back round
  EXPECT_NEAR(flight.headingDegrees(), 355.0, 1e-9);
  flight.ChangeSpeed(-kSpeedStepKnots);
  EXPECT_EQ(flight.speedKnots(), 0.0);  // no flying backwards
  flight.ChangeSpeed(kSpeedStepKnots);
  flight.ChangeSpeed(kSpeedStepKnots);
  EXPECT_EQ(flight.speedKnots(), 100.0);
  flight.ChangeSpeed(1e9);
  EXPECT_EQ(flight.speedKnots(), kMaximumSpeedKnots);
  EXPECT_DOUBLE_EQ(OwnFlight({0.0, 0.0}, -725.0, 0.0).headingDegrees(), 355.0);
  EXPECT_GE(NormaliseHeading(-1e-18), 0.0);
  EXPECT_LT(NormaliseHeading(-1e-18), 360.0);
}

TEST(OwnFlight, CoversSpeedTimesTime) {
  // 600 knots for one hour along the equator: 600 nautical miles east.
  OwnFlight flight({0.0, 10.0}, 90.0, 600.0);
  flight.Advance(3600.0);
  EXPECT_NEAR(flight.position().latitude, 0.0, 1e-9);
  EXPECT_NEAR(flight.position().longitude, 10.0 + 600.0 * kFeetPerNauticalMile / kFeetPerDegree, 1e-9);
  EXPECT_NEAR(flight.headingDegrees(), 90.0, 1e-9);

  OwnFlight standing({47.0, 8.0}, 30.0, 0.0);
  standing.Advance(100.0);
  OwnFlight backwards({47.0, 8.0}, 30.0, 300.0);
  backwards.Advance(-5.0);  // a clock that went back moves nothing
  for (const OwnFlight* f : {&standing, &backwards}) {
    EXPECT_EQ(f->position().latitude, 47.0);
    EXPECT_EQ(f->position().longitude, 8.0);
  }
}

TEST(OwnFlight, FollowsAGreatCircleFrameByFrame) {
  // Frames of 1/30 s at 480 knots for 20 minutes end where one great-circle
  // arc of the same length ends, and the heading turns with the circle.
  GeoDegrees start{50.0, -30.0};
  OwnFlight flight(start, 60.0, 480.0);
  for (int frame = 0; frame < 30 * 1200; ++frame) flight.Advance(1.0 / 30.0);
  double feet = 480.0 * kFeetPerNauticalMile * 1200.0 / 3600.0;
  GeoDegrees expected = Destination(start, 60.0, feet);
  EXPECT_LT(GreatCircleFeet(flight.position(), expected), 50.0);
  double track = NormaliseHeading(InitialBearingDegrees(expected, start) + 180.0);
  EXPECT_NEAR(flight.headingDegrees(), track, 0.01);
  EXPECT_GT(flight.headingDegrees(), 62.0);  // eastbound in the north: the circle bends south
}

TEST(OwnFlight, CrossesThePoleAndTheDateLine) {
  OwnFlight north({89.0, 0.0}, 0.0, 600.0);
  double feetPerSecond = 600.0 * kFeetPerNauticalMile / 3600.0;
  north.Advance(2.0 * kFeetPerDegree / feetPerSecond);  // two degrees of arc, over the pole
  EXPECT_NEAR(north.position().latitude, 89.0, 1e-6);
  EXPECT_NEAR(std::fabs(north.position().longitude), 180.0, 1e-6);
  EXPECT_NEAR(north.headingDegrees(), 180.0, 1e-6);

  OwnFlight west({0.0, -179.5}, 270.0, 60.0);
  west.Advance(3600.0);  // about one degree west, over the date line
  EXPECT_NEAR(west.position().longitude, 179.5 + 0.0018, 0.001);
  EXPECT_LE(west.position().longitude, 180.0);
}

}  // namespace
}  // namespace tolvern_host::viewer
