/*
 * Checks the conversion between degrees and the host's arc seconds exactly, and the great-circle
 * functions within tolerances, partly against each other: a computed destination is confirmed by
 * measuring the distance and bearing to it.
 */
#include <gtest/gtest.h>

#include "geodesy.h"

using namespace tolvern_host;

namespace {

TEST(LongitudeConvention, EastAsIsWestFromTheFullCircle) {
  struct Case {
    double degrees;
    double host;
  };
  // West longitudes go through the full circle: -70.25 becomes (360 - 70.25) * 3600 = 1043100.
  const Case cases[] = {
      {0.0, 0.0},          {10.0, 36000.0},    {179.0, 644400.0}, {-0.5, 1294200.0},
      {-70.25, 1043100.0}, {-180.0, 648000.0}, {180.0, 648000.0},  // the same meridian as -180
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostLongitudeArcSeconds(c.degrees), c.host) << c.degrees;
  }
  EXPECT_EQ(LongitudeDegreesFromHost(647999.0), 647999.0 / 3600.0);
  // 648000 is half the circle and the first value read back as west.
  EXPECT_EQ(LongitudeDegreesFromHost(648000.0), -180.0);
  EXPECT_EQ(LongitudeDegreesFromHost(1294200.0), -0.5);
  GeoDegrees back = DegreesFromHostPosition(-3600.0, 1043100.0);
  EXPECT_EQ(back.latitude, -1.0);
  EXPECT_EQ(back.longitude, -70.25);
}

TEST(GreatCircle, InterpolationBearingAndDestinationAgree) {
  GeoDegrees a{0.0, 0.0};
  GeoDegrees b{0.0, 90.0};
  GeoDegrees middle = InterpolateGreatCircle(a, b, 0.5);
  EXPECT_NEAR(middle.latitude, 0.0, 1e-12);
  EXPECT_NEAR(middle.longitude, 45.0, 1e-12);
  EXPECT_NEAR(InitialBearingDegrees(a, b), 90.0, 1e-9);
  EXPECT_NEAR(InitialBearingDegrees({10.0, 5.0}, {0.0, 5.0}), 180.0, 1e-9);

  // A great circle from 50N 0 to 50N 60E bulges north of the parallel.
  GeoDegrees high = InterpolateGreatCircle({50.0, 0.0}, {50.0, 60.0}, 0.5);
  EXPECT_GT(high.latitude, 50.0);
  EXPECT_NEAR(high.longitude, 30.0, 1e-9);

  GeoDegrees start{47.0, 8.0};
  GeoDegrees there = Destination(start, 37.0, 250000.0);
  EXPECT_NEAR(GreatCircleFeet(start, there), 250000.0, 0.01);
  EXPECT_NEAR(InitialBearingDegrees(start, there), 37.0, 1e-6);
  // About 365221 feet make a degree on the equator, so 0.2 degrees east of 179.9 is 180.1, which
  // must wrap to -179.9.
  GeoDegrees across = Destination({0.0, 179.9}, 90.0, 365221.0 * 0.2);
  EXPECT_NEAR(across.longitude, -179.9, 1e-3);
}

}  // namespace
