/*
 * Keeps a list of moving objects and flies each on along its own great circle. Objects come either
 * from a generated sequence, driven by a running count, or from a given placement, and both ways
 * share one size limit. Advance changes the objects in place; HostObjects copies out their
 * positions, so a copy taken before a move is out of date.
 */
#include "traffic_field.h"

#include "own_flight.h"

namespace tolvern_host::viewer {

namespace {

// The golden angle spreads successive bearings evenly round the circle.
constexpr double kBearingStepDegrees = 137.50776405003785;
// Distances stay inside the plug-in's 151900 ft marker limit (about 25 NM)
// so that what is added shows up, and outside the box at the centre.
constexpr double kDistancesNauticalMiles[] = {6.0, 12.0, 18.0, 9.0, 15.0, 21.0, 3.0};
constexpr double kSpeedsKnots[] = {0.0, 120.0, 240.0, 360.0, 180.0, 480.0};
constexpr double kTrackOffsetsDegrees[] = {90.0, 180.0, 270.0, 45.0, 135.0};

template <typename T, std::size_t N>
T Pick(const T (&table)[N], std::size_t index) {
  // Wraps round the table. The lengths 7, 6 and 5 share no factor, so one set of distance, speed
  // and track offset recurs only after 210 additions.
  return table[index % N];
}

}  // namespace

bool TrafficField::Add(GeoDegrees around) {
  if (objects_.size() >= kMaximumObjects) {
    return false;
  }
  // Removal leaves this count alone, so an object added after a removal takes the next place in
  // the sequence, not the vacated one.
  std::size_t n = added_++;
  double bearing = NormaliseHeading(kBearingStepDegrees * static_cast<double>(n));
  MovingObject object;
  object.position = Destination(around, bearing, Pick(kDistancesNauticalMiles, n) * kFeetPerNauticalMile);
  // For n = 2 the bearing is about 275.0 and the offset 270, so 545.0 wraps to a track of 185.0.
  object.trackDegrees = NormaliseHeading(bearing + Pick(kTrackOffsetsDegrees, n));
  object.speedKnots = Pick(kSpeedsKnots, n);
  objects_.push_back(object);
  return true;
}

bool TrafficField::Place(GeoDegrees around, const TrafficSpec& placement) {
  if (objects_.size() >= kMaximumObjects) {
    return false;
  }
  MovingObject object;
  object.position = Destination(around, placement.bearingDegrees, placement.distanceFeet);
  object.trackDegrees = NormaliseHeading(placement.trackDegrees);
  object.speedKnots = placement.speedKnots;
  objects_.push_back(object);
  return true;
}

bool TrafficField::RemoveLast() {
  if (objects_.empty()) {
    return false;
  }
  objects_.pop_back();
  return true;
}

void TrafficField::Advance(double seconds) {
  if (!(seconds > 0.0)) {
    return;
  }
  for (MovingObject& object : objects_) {
    double feet = object.speedKnots * kFeetPerNauticalMile * seconds / 3600.0;
    // The call updates trackDegrees too; with a fixed track the object would leave its great
    // circle.
    object.position = FlyGreatCircle(object.position, object.trackDegrees, feet);
  }
}

std::vector<HostObject> TrafficField::HostObjects() const {
  std::vector<HostObject> result;
  result.reserve(objects_.size());
  for (const MovingObject& object : objects_) {
    result.push_back(HostObject{object.position});
  }
  return result;
}

}  // namespace tolvern_host::viewer
