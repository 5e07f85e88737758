/*
 * Computes where the own vehicle and the other objects are at a given time. Time and speed become
 * feet flown, which the measured route turns into a position or heading. Other objects are
 * projected from the start point or, for escorts, from the own position passed in.
 */
#include "scenario_track.h"

#include <cmath>
#include <numbers>

namespace tolvern_host {

namespace {
constexpr double kFeetPerSecondPerKnot = kFeetPerNauticalMile / 3600.0;

double FeetMoved(double speedKnots, double seconds) {
  // Times before 0 count as 0, so nothing moves backwards.
  return speedKnots * kFeetPerSecondPerKnot * (seconds > 0.0 ? seconds : 0.0);
}
}  // namespace

// Members are initialised in declaration order, and the start needs both the scenario reference
// and the measured legs, so it must stay declared last.
ScenarioTrack::ScenarioTrack(const Scenario& scenario)
    : scenario_(scenario), legs_(scenario.route), start_(legs_.PositionAt(TravelledFeet(0.0))) {}

double ScenarioTrack::TravelledFeet(double seconds) const { return FeetMoved(scenario_.speedKnots, seconds); }

GeoDegrees ScenarioTrack::PositionAt(double seconds) const { return legs_.PositionAt(TravelledFeet(seconds)); }

double ScenarioTrack::HeadingAt(double seconds) const {
  if (scenario_.route.size() < 2 || scenario_.speedKnots <= 0.0) {
    return 0.0;
  }
  return legs_.HeadingAt(TravelledFeet(seconds));
}

std::vector<GeoDegrees> ScenarioTrack::TrafficAt(double seconds, GeoDegrees own) const {
  std::vector<GeoDegrees> positions;
  positions.reserve(scenario_.traffic.size());
  for (const TrafficSpec& object : scenario_.traffic) {
    const double moved = FeetMoved(object.speedKnots, seconds);
    if (object.escort) {
      // Arc length over radius gives radians: 60 knots for 60 seconds is about 6076 ft, which at
      // that same distance turns the escort by about 57.3 degrees.
      const double turned = object.distanceFeet > 0.0 ? moved / object.distanceFeet * 180.0 / std::numbers::pi : 0.0;
      positions.push_back(Destination(own, std::fmod(object.bearingDegrees + turned, 360.0), object.distanceFeet));
      continue;
    }
    const GeoDegrees placed = Destination(start_, object.bearingDegrees, object.distanceFeet);
    positions.push_back(moved > 0.0 ? Destination(placed, object.trackDegrees, moved) : placed);
  }
  return positions;
}

}  // namespace tolvern_host
