#include "scenario_runner.h"

#include "plugin_module.h"
#include "scenario_flight.h"
#include "scenario_outputs.h"

namespace tolvern_host {

RunResult RunScenario(const RunOptions& options) {
  RunResult result;
  if (options.scenario.framesPerSecond <= 0.0) {
    result.error = "the frame rate must be positive";
    return result;
  }
  ScenarioOutputs outputs(options);
  HostStandIn host(options.resourcesFolder);
  host.keepFrames(false);
  host.onPresent([&outputs](const PresentedFrame& frame) { outputs.Present(frame); });

  PluginModule module;
  std::string error = module.Load(options.pluginPath, options.workingDirectory);
  if (!error.empty()) {
    result.error = error;
    return result;
  }
  const FlightResult flight = FlyScenario(host, module.entryPoints(), options);
  module.Unload();

  result.sdkVersion = flight.sdkVersion;
  result.initPrivateResult = flight.initPrivateResult;
  result.initResult = flight.initResult;
  result.killResult = flight.killResult;
  result.framesDrawn = flight.framesDrawn;
  result.guardsIntact = flight.guardsIntact;
  result.trappedSlots = host.trappedSlots();
  result.protocolErrors = host.protocolErrors();
  result.leakedObjectLists = host.outstandingObjectLists();
  result.log = host.log();

  outputs.Finish(result.log);
  result.writtenFiles = outputs.writtenFiles();
  if (options.keepFrames) {
    result.frames = outputs.TakeFrames();
  }

  if (!result.trappedSlots.empty()) {
    result.error = "the plug-in called unused service slot " + std::to_string(result.trappedSlots.front());
  } else if (!result.guardsIntact) {
    result.error = "the plug-in wrote outside the canvas";
  } else if (!outputs.error().empty()) {
    result.error = outputs.error();
  }
  result.ok = result.error.empty();
  return result;
}

}  // namespace tolvern_host
