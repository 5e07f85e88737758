#include "own_flight.h"

#include <algorithm>
#include <cmath>

namespace tolvern_host::viewer {

namespace {

constexpr double kSecondsPerHour = 3600.0;
// Below this distance the track is kept as it is: the bearing back to a
// point a few feet away is mostly rounding.
constexpr double kTrackUpdateFeet = 1.0;

}  // namespace

double NormaliseHeading(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) {
    wrapped += 360.0;
  }
  // fmod of a tiny negative value plus 360 can round to 360 itself.
  return wrapped >= 360.0 ? 0.0 : wrapped;
}

GeoDegrees FlyGreatCircle(GeoDegrees start, double& trackDegrees, double distanceFeet) {
  if (!(distanceFeet > 0.0)) {
    return start;
  }
  GeoDegrees end = Destination(start, trackDegrees, distanceFeet);
  if (distanceFeet >= kTrackUpdateFeet) {
    // The track at the far end of a great-circle arc is the reverse of the
    // initial bearing from there back to the start.
    trackDegrees = NormaliseHeading(InitialBearingDegrees(end, start) + 180.0);
  }
  return end;
}

OwnFlight::OwnFlight(GeoDegrees start, double headingDegrees, double speedKnots)
    : position_(start), heading_(NormaliseHeading(headingDegrees)), speed_(0.0) {
  ChangeSpeed(speedKnots);
}

void OwnFlight::Turn(double deltaDegrees) { heading_ = NormaliseHeading(heading_ + deltaDegrees); }

void OwnFlight::ChangeSpeed(double deltaKnots) { speed_ = std::clamp(speed_ + deltaKnots, 0.0, kMaximumSpeedKnots); }

void OwnFlight::Advance(double seconds) {
  if (!(seconds > 0.0)) {
    return;
  }
  double feet = speed_ * kFeetPerNauticalMile * seconds / kSecondsPerHour;
  position_ = FlyGreatCircle(position_, heading_, feet);
}

}  // namespace tolvern_host::viewer
