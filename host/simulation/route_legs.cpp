/*
 * Turns a distance flown into a position and heading along a list of waypoints. The constructor
 * fills the leg lengths and their running sums, and the queries only read them. Both queries first
 * look up the leg, then interpolate on it, and fall back to the final waypoints once the distance
 * reaches the route's end.
 */
#include "route_legs.h"

#include <algorithm>
#include <utility>

namespace tolvern_host {

RouteLegs::RouteLegs(std::vector<GeoDegrees> waypoints) : waypoints_(std::move(waypoints)) {
  // Both tables stay empty here, so the lookup answers 0, which equals the leg count, and a lone
  // waypoint is returned as the position.
  if (waypoints_.size() < 2) {
    return;
  }
  legFeet_.reserve(waypoints_.size() - 1);
  legStartFeet_.reserve(waypoints_.size());
  double start = 0.0;
  legStartFeet_.push_back(start);
  for (std::size_t i = 1; i < waypoints_.size(); ++i) {
    const double leg = GreatCircleFeet(waypoints_[i - 1], waypoints_[i]);
    legFeet_.push_back(leg);
    start += leg;
    legStartFeet_.push_back(start);
  }
}

std::size_t RouteLegs::LegAt(double travelledFeet) const {
  if (legFeet_.empty()) {
    return 0;
  }
  // The first leg that ends beyond the distance: the ends are the starts
  // shifted by one.
  const auto end = std::upper_bound(legStartFeet_.begin() + 1, legStartFeet_.end(), travelledFeet);
  // With starts 0, 100, 250, a distance of 100 finds 250 at index 2 and gives leg 1; a distance of
  // 250 finds nothing and gives 2, the leg count.
  return static_cast<std::size_t>(end - legStartFeet_.begin()) - 1;
}

GeoDegrees RouteLegs::OnLeg(std::size_t leg, double travelledFeet) const {
  const double length = legFeet_[leg];
  const double along = travelledFeet - legStartFeet_[leg];
  return InterpolateGreatCircle(waypoints_[leg], waypoints_[leg + 1], length > 0.0 ? along / length : 0.0);
}

GeoDegrees RouteLegs::PositionAt(double travelledFeet) const {
  const std::size_t leg = LegAt(travelledFeet);
  if (leg < legFeet_.size()) {
    return OnLeg(leg, travelledFeet);
  }
  return waypoints_.empty() ? GeoDegrees{} : waypoints_.back();
}

double RouteLegs::HeadingAt(double travelledFeet) const {
  if (legFeet_.empty()) {
    return 0.0;
  }
  const std::size_t leg = LegAt(travelledFeet);
  if (leg < legFeet_.size()) {
    // Measured from the current point, because the bearing of a great circle changes along the
    // way.
    return InitialBearingDegrees(OnLeg(leg, travelledFeet), waypoints_[leg + 1]);
  }
  return InitialBearingDegrees(waypoints_[waypoints_.size() - 2], waypoints_.back());
}

}  // namespace tolvern_host
