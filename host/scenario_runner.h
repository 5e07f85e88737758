// Runs the plug-in through its whole life under a scenario, as the host
// would: load (working directory = the folder that holds data/),
// DLLGetSDKVersion, DLLInitPrivate, DLLInit, the frames (events first, then
// MapDrawFrame while the map window is open), DLLKill, unload.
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
  bool writePng = true;   // frame-NNNN.png in scenario.outputFolder
  bool writeRaw = false;  // frame-NNNN.rgba beside them
  bool keepFrames = false;  // keep every presented frame in RunResult
  // Only frames whose scenario index is a multiple of this are written,
  // animated and kept; every frame is still drawn.
  std::int32_t outputEvery = 1;
  std::string logFile;    // empty: not written
  std::string gifFile;    // empty: no animation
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

struct RunResult {
  bool ok = false;           // loaded, ran, and nothing trapped
  std::string error;         // why not
  std::int32_t sdkVersion = 0;
  std::int32_t initPrivateResult = 0;
  std::int32_t initResult = 0;
  std::int32_t killResult = 0;
  std::int32_t framesDrawn = 0;
  std::vector<std::uint32_t> trappedSlots;
  std::vector<std::string> protocolErrors;
  std::vector<CallRecord> log;
  std::vector<PresentedFrame> frames;  // when keepFrames
  std::vector<std::string> writtenFiles;
  bool guardsIntact = true;  // every canvas guard held on every frame
  std::size_t leakedObjectLists = 0;
};

RunResult RunScenario(const RunOptions& options);

}  // namespace tolvern_host
