// What one run of a scenario is asked to do: which plug-in, where, under
// which scenario, and which outputs to write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_stand_in.h"
#include "hostile/hostile_host.h"
#include "scenario.h"

namespace tolvern_host {

struct RunOptions {
  std::string pluginPath;
  std::string workingDirectory;  // empty: the current directory
  std::string resourcesFolder = HostStandIn::DefaultResourcesFolder();
  Scenario scenario;
  std::int32_t referenceNumber = 7;
  std::uint32_t initValue = 0x1234;
  bool writePng = true;     // frame-NNNN.png in scenario.outputFolder
  bool writeRaw = false;    // frame-NNNN.rgba beside them
  bool keepFrames = false;  // keep every presented frame in RunResult
  // Keep the call log for RunResult::log. Without it (and without logFile)
  // the stand-in records no call, so a flight of any length runs in the
  // same memory.
  bool keepLog = true;
  // Only frames whose scenario index is a multiple of this are written,
  // animated and kept; every frame is still drawn.
  std::int32_t outputEvery = 1;
  std::string logFile;  // empty: not written
  std::string gifFile;  // empty: no animation
  std::string contactSheetFile;
  std::vector<std::int32_t> sheetFrames;  // scenario frame indices; empty: every sheetEvery-th
  std::int32_t sheetEvery = 10;
  std::int32_t sheetColumns = 5;
  // Called after each frame with (frame index, frame count).
  std::function<void(std::int32_t, std::int32_t)> progress;
  // The host's floating-point environment and stack alignment at every
  // call into the plug-in; a broken environment is a protocol error.
  hostile::HostileSettings hostile;
  // Called right after DLLInit, with the stand-in, before the first frame.
  std::function<void(HostStandIn&)> afterInit;
};

}  // namespace tolvern_host
