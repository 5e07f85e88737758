// What the simulation shows the plug-in through the host's services: the
// own vehicle's position, the other objects, how distances are measured,
// the frame time and index, and the answers of HostIsActive and
// HostPresentCanvas. HostStandIn's setters write it; the services read it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geodesy.h"
#include "link/host_abi.h"

namespace tolvern_host {

// An object of the simulation other than the own vehicle.
struct HostObject {
  GeoDegrees position;
};

// Arguments: own and object positions as the plug-in handed them.
using DistanceFunction = std::function<double(const host_abi::OwnPosition&, const host_abi::OwnPosition&)>;

struct SimulatedWorld {
  host_abi::OwnPosition ownPosition{};
  std::vector<HostObject> objects;
  DistanceFunction distanceFunction;  // empty: the haversine of HostDistance
  double frameTime = 0.05;            // HostFrameTime, seconds
  std::int32_t frameIndex = -1;       // the index given to BeginFrame
  std::int32_t isActiveResult = 1;    // HostIsActive
  std::int32_t presentResult = 1;     // HostPresentCanvas
};

}  // namespace tolvern_host
