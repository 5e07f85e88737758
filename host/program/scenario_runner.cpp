#include "scenario_runner.h"

#include <optional>
#include <string>

#include "hostile/hostile_host.h"
#include "plugin_module.h"
#include "scenario_flight.h"
#include "scenario_outputs.h"

namespace tolvern_host {

RunResult RunScenario(const RunOptions& options) {
  RunResult result;
  // Tested before anything is loaded, because the flight divides 1.0 by this rate to get the frame
  // time.
  if (options.scenario.framesPerSecond <= 0.0) {
    result.error = "the frame rate must be positive";
    return result;
  }
  // Declared before the host, so it is destroyed after it: the host's sink holds a reference to
  // this object.
  ScenarioOutputs outputs(options);
  HostStandIn host(options.resourcesFolder);
  host.presented().SetKeeping(false);
  host.calls().SetRecording(options.keepLog || !options.logFile.empty());
  host.presented().SetSink([&outputs](const PresentedFrame& frame) { outputs.Present(frame); });

  // A hostile host sets its environment around every call into the
  // plug-in, and around the library's load and unload, which run the
  // plug-in's static constructors and destructors.
  std::optional<hostile::HostileHost> hostileHost;
  if (options.hostile.any()) {
    hostileHost.emplace(options.hostile);
  }
  auto inHostEnvironment = [&hostileHost](const char* name, auto&& work) {
    if (hostileHost) {
      hostileHost->InHostEnvironment(name, work);
    } else {
      work();
    }
  };

  PluginModule module;
  std::string error;
  inHostEnvironment("library load", [&] { error = module.Load(options.pluginPath, options.workingDirectory); });
  // A failed load ends the run before the flight and before Finish, so no call log, animation or
  // sheet is written; violations noted during the load are still handed back.
  if (!error.empty()) {
    result.error = error;
    if (hostileHost) {
      result.protocolErrors = hostileHost->violations();
    }
    return result;
  }
  const FlightResult flight = FlyScenario(host, module.entryPoints(), options);
  // Unloading comes before the results are collected, so that violations noted while the plug-in's
  // destructors run are included.
  inHostEnvironment("library unload", [&] { module.Unload(); });
  result.loaded = true;

  result.sdkVersion = flight.sdkVersion;
  result.initPrivateResult = flight.initPrivateResult;
  result.initResult = flight.initResult;
  result.killResult = flight.killResult;
  result.framesDrawn = flight.framesDrawn;
  result.guardsIntact = flight.guardsIntact;
  result.trappedSlots = host.faults().trappedSlots();
  result.protocolErrors = host.faults().protocolErrors();
  if (hostileHost) {
    result.protocolErrors.insert(result.protocolErrors.end(), hostileHost->violations().begin(),
                                 hostileHost->violations().end());
  }
  result.standInFailures = host.faults().standInFailures();
  result.leakedObjectLists = host.objectLists().outstanding();
  if (options.keepLog) {
    result.log = host.calls().records();
  }

  // Must precede the reads of written files, warnings and error, since it can still add to them.
  outputs.Finish(host.calls().records());
  result.writtenFiles = outputs.writtenFiles();
  result.warnings = outputs.warnings();
  if (hostileHost && options.hostile.smallStackKib && hostileHost->deepestStackBytes() > 0) {
    // Not a fault: the figure the small stack is there to show.
    result.warnings.push_back("the deepest call, " + hostileHost->deepestStackCall() + ", used " +
                              std::to_string(hostileHost->deepestStackBytes()) + " bytes of the " +
                              std::to_string(*options.hostile.smallStackKib) + " KiB stack");
  }
  // Moves the kept frames out of outputs, so it has to come after Finish.
  if (options.keepFrames) {
    result.frames = outputs.TakeFrames();
  }

  if (host.faults().standInFailed()) {
    result.error = "the host stand-in failed: " +
                   (result.standInFailures.empty() ? std::string("out of memory") : result.standInFailures.front());
    result.standInFault = true;
  } else if (!result.trappedSlots.empty()) {
    result.error = "the plug-in called unused service slot " + std::to_string(result.trappedSlots.front());
  } else if (!result.guardsIntact) {
    result.error = "the plug-in wrote outside the canvas";
  } else if (!outputs.error().empty()) {
    result.error = outputs.error();
    result.standInFault = true;
  }
  // Protocol errors, warnings and leaked object lists set no error, so a run can be ok with some
  // of them present.
  result.ok = result.error.empty();
  return result;
}

}  // namespace tolvern_host
