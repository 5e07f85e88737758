// A scenario's motion prepared once for a whole flight: its route measured
// (route_legs.h), its traffic's start placed, so that each frame finds the
// own vehicle with one search and places the escorts around that one
// position, however long the route and however far the flight.
#pragma once

#include <vector>

#include "geodesy.h"
#include "route_legs.h"
#include "scenario.h"

namespace tolvern_host {

class ScenarioTrack {
 public:
  // Refers to the scenario's traffic and speed: the scenario must outlive
  // the track and keep them; its route is copied.
  explicit ScenarioTrack(const Scenario& scenario);

  GeoDegrees PositionAt(double seconds) const;
  double HeadingAt(double seconds) const;  // degrees true; 0 when standing
  // Every object at `seconds`; escorts are placed around `own`, which must
  // be PositionAt(seconds).
  std::vector<GeoDegrees> TrafficAt(double seconds, GeoDegrees own) const;
  double RouteLengthFeet() const { return legs_.LengthFeet(); }

 private:
  double TravelledFeet(double seconds) const;

  const Scenario& scenario_;
  RouteLegs legs_;
  GeoDegrees start_;  // the own vehicle's position at time 0
};

}  // namespace tolvern_host
