#include "traffic_field.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tolvern_host::viewer {
namespace {

// The plug-in draws objects closer than this (feet); what the viewer adds
// by hand should show up.
constexpr double kMarkerLimitFeet = 151900.0;

TEST(TrafficField, AddsSpreadObjectsWithinReach) {
  GeoDegrees own{47.0, 8.0};
  TrafficField field;
  std::set<std::pair<double, double>> places;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(field.Add(own));
    const MovingObject& object = field.objects().back();
    double feet = GreatCircleFeet(own, object.position);
    EXPECT_GT(feet, 2.0 * kFeetPerNauticalMile);
    EXPECT_LT(feet, kMarkerLimitFeet);
    places.insert({object.position.latitude, object.position.longitude});
  }
  EXPECT_EQ(places.size(), 20u);
  EXPECT_EQ(field.HostObjects().size(), 20u);
  EXPECT_EQ(field.HostObjects()[3].position.latitude, field.objects()[3].position.latitude);
}

TEST(TrafficField, RemovesTheLastAndStopsWhenFull) {
  GeoDegrees own{-33.9, 151.2};
  TrafficField field;
  EXPECT_FALSE(field.RemoveLast());
  field.Add(own);
  field.Add(own);
  GeoDegrees first = field.objects()[0].position;
  EXPECT_TRUE(field.RemoveLast());
  ASSERT_EQ(field.size(), 1u);
  EXPECT_EQ(field.objects()[0].position.latitude, first.latitude);
  field.Add(own);  // a new one, not the removed one again
  while (field.size() < TrafficField::kMaximumObjects) ASSERT_TRUE(field.Add(own));
  EXPECT_FALSE(field.Add(own));
  EXPECT_FALSE(field.Place(own, TrafficSpec{}));
  EXPECT_EQ(field.size(), TrafficField::kMaximumObjects);
}

TEST(TrafficField, MovesLikeTheBatchScenario) {
  // Objects placed from the batch program's spread move as its scenario
  // moves them, here in 5 steps of 12 s against one of 60 s.
  Scenario scenario;
  scenario.route = {GeoDegrees{47.0, 8.0}};
  scenario.traffic = Scenario::SpreadTraffic(6);
  TrafficField field;
  for (const TrafficSpec& placement : scenario.traffic) field.Place(scenario.route[0], placement);
  std::vector<GeoDegrees> atStart = scenario.TrafficAt(0.0);
  for (std::size_t i = 0; i < atStart.size(); ++i) {
    EXPECT_NEAR(GreatCircleFeet(field.objects()[i].position, atStart[i]), 0.0, 1e-6);
  }
  for (int step = 0; step < 5; ++step) field.Advance(12.0);
  std::vector<GeoDegrees> later = scenario.TrafficAt(60.0);
  for (std::size_t i = 0; i < later.size(); ++i) {
    EXPECT_LT(GreatCircleFeet(field.objects()[i].position, later[i]), 1.0) << "object " << i;
  }
}

}  // namespace
}  // namespace tolvern_host::viewer
