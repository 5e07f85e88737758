// A route measured once: the length of each leg and the distance flown at
// the start of each, summed in leg order, so that the point reached after
// any distance is found by a binary search over the legs instead of a walk
// from the first waypoint that measures every leg again. The search gives
// what that walk gives when it sums the legs in the same order.
#pragma once

#include <cstddef>
#include <vector>

#include "geodesy.h"

namespace tolvern_host {

class RouteLegs {
 public:
  explicit RouteLegs(std::vector<GeoDegrees> waypoints);

  // The point reached after travelledFeet (0 or more), flying the legs in
  // order along great circles and staying at the last waypoint at the end.
  GeoDegrees PositionAt(double travelledFeet) const;
  // Degrees true from there towards the end of the leg being flown; past
  // the end of the route, the last leg's initial bearing; 0 without a leg.
  double HeadingAt(double travelledFeet) const;

  double LengthFeet() const { return legStartFeet_.empty() ? 0.0 : legStartFeet_.back(); }

 private:
  // The leg being flown after travelledFeet; the number of legs past the
  // end.
  std::size_t LegAt(double travelledFeet) const;
  // The point travelledFeet from the route's start, on leg `leg`.
  GeoDegrees OnLeg(std::size_t leg, double travelledFeet) const;

  std::vector<GeoDegrees> waypoints_;
  std::vector<double> legFeet_;  // leg i runs from waypoint i to i + 1
  // Distance flown at the start of leg i, summed in leg order; one entry
  // more than legs, the last the route's length. Never decreasing.
  std::vector<double> legStartFeet_;
};

}  // namespace tolvern_host
