#include "scenario_flight.h"

#include <memory>
#include <utility>
#include <vector>

#include "scenario_track.h"

namespace tolvern_host {

namespace {

// The canvas size for a window: the size it was made with, when sensible.
void WindowCanvasSize(const HostWindow& window, std::int32_t& width, std::int32_t& height) {
  width = window.arguments[2];
  height = window.arguments[3];
  if (width < 1 || width > 4096 || height < 1 || height > 4096) {
    width = host_abi::kMapWindowWidth;
    height = host_abi::kMapWindowHeight;
  }
}

// The window a click goes to: the open one, else the newest, else none.
std::uint32_t ClickTarget(const HostStandIn& host) {
  if (const HostWindow* open = host.windows().NewestOpen()) {
    return open->reference;
  }
  return host.windows().all().empty() ? 0u : host.windows().all().back().reference;
}

}  // namespace

FlightResult FlyScenario(HostStandIn& host, const EntryPoints& entry, const RunOptions& options) {
  FlightResult result;
  const Scenario& scenario = options.scenario;
  result.sdkVersion = host.CallSdkVersion(entry.getSdkVersion);
  result.initPrivateResult = host.CallInitPrivate(entry.initPrivate, options.referenceNumber);
  result.initResult = host.CallInit(entry.init, options.initValue);
  if (options.afterInit) {
    options.afterInit(host);
  }

  const ScenarioTrack track(scenario);
  std::unique_ptr<HostCanvas> canvas;
  const double frameSeconds = 1.0 / scenario.framesPerSecond;
  for (std::int32_t frame = 0; frame < scenario.frameCount; ++frame) {
    const double seconds = scenario.SecondsAt(frame);
    const GeoDegrees own = track.PositionAt(seconds);
    host.SetOwnPosition(own);
    std::vector<HostObject> objects;
    for (const GeoDegrees& position : track.TrafficAt(seconds, own)) {
      objects.push_back(HostObject{position});
    }
    host.SetObjects(std::move(objects));
    host.SetFrameTime(frameSeconds);
    host.BeginFrame(frame);

    for (const KeyEvent& key : scenario.keys) {
      if (key.frame == frame) {
        host.CallKeyPress(key.keyCode);
      }
    }
    for (const ClickEvent& click : scenario.clicks) {
      if (click.frame == frame) {
        host.CallMouseClick(ClickTarget(host), click.x, click.y);
      }
    }
    // The host draws the map only while its window is open.
    if (const HostWindow* open = host.windows().NewestOpen()) {
      std::int32_t width = 0;
      std::int32_t height = 0;
      WindowCanvasSize(*open, width, height);
      if (!canvas || canvas->width() != width || canvas->height() != height) {
        canvas = std::make_unique<HostCanvas>(width, height);
      }
      host.CallDrawFrame(*canvas);
      ++result.framesDrawn;
      if (!canvas->guardsIntact()) {
        result.guardsIntact = false;
        canvas = std::make_unique<HostCanvas>(width, height);
      }
    }
    if (options.progress) {
      options.progress(frame, scenario.frameCount);
    }
  }

  // A host shutting down closes the windows still open, so their data
  // blocks are released before the plug-in is killed.
  for (const HostWindow& window : host.windows().all()) {
    if (window.open) {
      host.DestroyWindow(window.reference);
    }
  }
  result.killResult = host.CallKill(entry.kill);
  return result;
}

}  // namespace tolvern_host
