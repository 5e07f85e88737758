// The user's own vehicle in the interactive viewer: a position that flies a
// great circle at the set speed, steered and sped up by hand.
#pragma once

#include "geodesy.h"

namespace tolvern_host::viewer {

constexpr double kTurnStepDegrees = 5.0;
constexpr double kSpeedStepKnots = 50.0;
constexpr double kMaximumSpeedKnots = 3000.0;

class OwnFlight {
 public:
  OwnFlight(GeoDegrees start, double headingDegrees, double speedKnots);

  // Heading in degrees true, kept in [0, 360).
  void Turn(double deltaDegrees);
  // Speed in knots, kept in [0, kMaximumSpeedKnots].
  void ChangeSpeed(double deltaKnots);

  // Moves on along the great circle through the position in the direction
  // of the heading, for seconds of real time (negative counts as 0). The
  // heading follows the great circle: it is the track at the new position.
  void Advance(double seconds);

  GeoDegrees position() const { return position_; }
  double headingDegrees() const { return heading_; }
  double speedKnots() const { return speed_; }

 private:
  GeoDegrees position_;
  double heading_;
  double speed_;
};

// Moves a point distanceFeet along a great circle that leaves it on
// trackDegrees; returns the new point and sets trackDegrees to the track of
// the same great circle there.
GeoDegrees FlyGreatCircle(GeoDegrees start, double& trackDegrees, double distanceFeet);

// An angle in degrees brought into [0, 360).
double NormaliseHeading(double degrees);

}  // namespace tolvern_host::viewer
