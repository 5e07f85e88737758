// Flies a scenario through a loaded plug-in, as the host would:
// DLLGetSDKVersion, DLLInitPrivate, DLLInit, the frames (events first, then
// MapDrawFrame while the map window is open), closing the windows still
// open, DLLKill. Writes nothing; what the plug-in presents reaches the
// stand-in's present sink.
#pragma once

#include <cstdint>

#include "host_stand_in.h"
#include "plugin_module.h"
#include "run_options.h"

namespace tolvern_host {

struct FlightResult {
  std::int32_t sdkVersion = 0;
  std::int32_t initPrivateResult = 0;
  std::int32_t initResult = 0;
  std::int32_t killResult = 0;
  std::int32_t framesDrawn = 0;
  bool guardsIntact = true;  // every canvas guard held on every frame
};

// Uses options.scenario, referenceNumber, initValue, progress and afterInit.
FlightResult FlyScenario(HostStandIn& host, const EntryPoints& entry, const RunOptions& options);

}  // namespace tolvern_host
