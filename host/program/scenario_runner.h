// Runs the plug-in through its whole life under a scenario, as the host
// would: load (working directory = the folder that holds data/), the flight
// (scenario_flight.h), unload; and writes what it presented
// (scenario_outputs.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "call_log.h"
#include "host_stand_in.h"
#include "run_options.h"

namespace tolvern_host {

struct RunResult {
  bool ok = false;      // loaded, ran, and nothing trapped
  bool loaded = false;  // the plug-in was loaded and its life run
  std::string error;    // why not
  // The error is the stand-in's own (it failed, or could not write an
  // output), not the plug-in's.
  bool standInFault = false;
  std::int32_t sdkVersion = 0;
  std::int32_t initPrivateResult = 0;
  std::int32_t initResult = 0;
  std::int32_t killResult = 0;
  std::int32_t framesDrawn = 0;
  std::vector<std::uint32_t> trappedSlots;
  std::vector<std::string> protocolErrors;
  // The stand-in's own failures (see HostStandIn::standInFailures): the
  // run's outcome is unknown, and error says so.
  std::vector<std::string> standInFailures;
  std::vector<CallRecord> log;
  std::vector<PresentedFrame> frames;  // when keepFrames
  std::vector<std::string> writtenFiles;
  // Things the run did that were not quite what was asked, e.g. contact
  // sheet frames that were never written.
  std::vector<std::string> warnings;
  bool guardsIntact = true;  // every canvas guard held on every frame
  std::size_t leakedObjectLists = 0;
};

RunResult RunScenario(const RunOptions& options);

}  // namespace tolvern_host
