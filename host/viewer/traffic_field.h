// Other objects about the own vehicle in the interactive viewer: added and
// removed by hand, each flying its own great circle at its own speed.
#pragma once

#include <cstddef>
#include <vector>

#include "geodesy.h"
#include "host_stand_in.h"
#include "scenario.h"

namespace tolvern_host::viewer {

struct MovingObject {
  GeoDegrees position;
  double trackDegrees = 0.0;
  double speedKnots = 0.0;
};

class TrafficField {
 public:
  static constexpr std::size_t kMaximumObjects = 200;

  // Places one more object near around, at a bearing, distance, track and
  // speed that vary from one addition to the next (the same sequence on
  // every run); false when kMaximumObjects are already about.
  bool Add(GeoDegrees around);
  // Places the object that `placement` describes relative to `around`, as the batch
  // scenario places its traffic at time 0; false when full.
  bool Place(GeoDegrees around, const TrafficSpec& placement);
  // Removes the object added last; false when there is none.
  bool RemoveLast();

  void Advance(double seconds);

  std::size_t size() const { return objects_.size(); }
  const std::vector<MovingObject>& objects() const { return objects_; }
  // The objects as the stand-in hands them to the plug-in.
  std::vector<HostObject> HostObjects() const;

 private:
  std::vector<MovingObject> objects_;
  std::size_t added_ = 0;  // additions so far, removals not subtracted
};

}  // namespace tolvern_host::viewer
