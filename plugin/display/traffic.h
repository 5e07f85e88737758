// Nearby objects of the simulation: the own position each frame, and a
// table of up to 10 objects closer than a fixed limit, refreshed by a scan
// of the host's object list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/host_abi.h"

struct MapState;

// Offsets from the own position, degrees. The latitude offset is own minus
// object, so it grows southwards like the canvas rows; the longitude offset
// is object minus own.
struct TrafficMarker {
  double latitudeOffset;
  double longitudeOffset;
};

constexpr std::int32_t kMaxTrafficMarkers = 10;
// Objects at a host distance below this are marked. The limit is a
// single-precision constant.
constexpr float kTrafficDistanceLimit = 151900.0F;

struct TrafficTable {
  TrafficMarker markers[kMaxTrafficMarkers] = {};
  std::int32_t count = 0;  // slots from count on hold stale values
  // Filled by the host to designate the own vehicle; never read here.
  unsigned char ownVehicle[host_abi::kOwnVehicleBytes] = {};
};

// Has the host fill state.ownPosition with the own vehicle's position.
void UpdateOwnPosition(MapState& state, TrafficTable& traffic);

// Walks the host's object list in order, marking objects nearer than the
// limit until 10 are marked, and hands the list back to the host.
void ScanNearbyTraffic(MapState& state, TrafficTable& traffic);
