/*
 * Fetches the own position and turns the host's object list into a small table of offsets in
 * degrees. A scan measures from state.ownPosition, so UpdateOwnPosition has to run first in the
 * frame. The table keeps its offsets until the next scan.
 */
#include "display/traffic.h"

#include <cstring>

#include "display/map_state.h"
#include "link/host_services.h"

namespace {

using host_abi::kArcSecondsPerDegree;

// Node fields are read bytewise at the host's offsets: the node's layout is
// the host's, and nothing promises their alignment.
double ReadNodeDouble(const unsigned char* node, std::size_t offset) {
  double value;
  std::memcpy(&value, node + offset, sizeof value);
  return value;
}

unsigned char* ReadNodeNext(const unsigned char* node) {
  unsigned char* next;
  std::memcpy(&next, node + host_abi::object_node::kNextOffset, sizeof next);
  return next;
}

}  // namespace

void UpdateOwnPosition(MapState& state, TrafficTable& traffic) {
  HostGetOwnVehicle(traffic.ownVehicle);
  HostGetVehiclePosition(traffic.ownVehicle, &state.ownPosition);
}

void ScanNearbyTraffic(MapState& state, TrafficTable& traffic) {
  traffic.count = 0;
  void* head = nullptr;
  HostGetObjectList(&head);
  for (auto* node = static_cast<unsigned char*>(head); node != nullptr && traffic.count < kMaxTrafficMarkers;
       node = ReadNodeNext(node)) {
    // A NaN distance fails the comparison below, so that object is passed over.
    const double distance = HostDistance(&state.ownPosition, node + host_abi::object_node::kPositionOffset);
    if (distance < static_cast<double>(kTrafficDistanceLimit)) {
      const double latitude = ReadNodeDouble(node, host_abi::object_node::kLatitudeOffset);
      const double longitude = ReadNodeDouble(node, host_abi::object_node::kLongitudeOffset);
      TrafficMarker& marker = traffic.markers[traffic.count];
      // An object 1800 arc-seconds north gives -0.5 degrees, which puts its box above the centre
      // row.
      marker.latitudeOffset = (state.ownPosition.latitude - latitude) / kArcSecondsPerDegree;
      marker.longitudeOffset = (longitude - state.ownPosition.longitude) / kArcSecondsPerDegree;
      ++traffic.count;
    }
  }
  // The walk moves node and leaves head alone, so the whole list goes back even when the table
  // fills early.
  HostFreeObjectList(head);
}
