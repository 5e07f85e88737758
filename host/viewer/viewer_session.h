// The plug-in's whole life under the interactive viewer, without any
// window system: load, the three start-up entry points, then one call per
// user event and one MapDrawFrame per shown frame while the map window is
// open, and DLLKill and unload at the end. The window program (main.cpp)
// feeds it; tests drive it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_canvas.h"
#include "host_stand_in.h"
#include "own_flight.h"
#include "plugin_module.h"
#include "rgb_image.h"
#include "traffic_field.h"

namespace tolvern_host::viewer {

struct SessionSetup {
  std::string pluginPath;
  std::string workingDirectory;  // holds data/; empty: the current directory
  std::string resourcesFolder;   // empty: HostStandIn::DefaultResourcesFolder()
  GeoDegrees start{47.0, 8.0};
  double headingDegrees = 0.0;
  double speedKnots = 0.0;
  std::int32_t trafficCount = 0;
  std::int32_t referenceNumber = 7;
  std::uint32_t initValue = 0x1234;
};

class ViewerSession {
 public:
  ViewerSession() = default;
  ~ViewerSession();
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;

  // Loads and starts the plug-in; an empty string on success, else why not
  // (nothing stays loaded then).
  std::string Start(const SessionSetup& setup);
  // DLLKill and unload; safe to call more than once.
  void Stop();
  bool running() const { return module_.loaded(); }

  // A key as the host passes it to MapKeyPress.
  void KeyPress(std::int32_t keyCode);
  // A click at canvas coordinates; it reaches MapMouseClick with the open
  // map window's reference, and only while a window is open (the host
  // delivers clicks to a window). False when no window was open.
  bool Click(std::int32_t x, std::int32_t y);

  OwnFlight& flight() { return *flight_; }
  const OwnFlight& flight() const { return *flight_; }
  TrafficField& traffic() { return traffic_; }

  // One frame: the own vehicle and the traffic move on by elapsedSeconds,
  // the stand-in reports that as HostFrameTime, and MapDrawFrame paints the
  // canvas if the map window is open. Returns true when a frame was drawn.
  bool Frame(double elapsedSeconds);

  bool mapOpen() const;
  // The picture the plug-in last presented (empty before the first one).
  const RgbImage& lastPresented() const { return lastPresented_; }
  // The caption text the plug-in last had the host draw ("RANGE 150 NM"),
  // or empty.
  const std::string& lastCaption() const { return lastCaption_; }
  std::int32_t framesDrawn() const { return framesDrawn_; }

  // Faults the stand-in saw since the last call: trapped service slots,
  // protocol errors and canvas writes outside the canvas, as lines of text.
  std::vector<std::string> TakeFaults();

  HostStandIn& host() { return *host_; }

 private:
  void CollectAfterCall();

  PluginModule module_;
  std::unique_ptr<HostStandIn> host_;
  std::unique_ptr<HostCanvas> canvas_;
  std::unique_ptr<OwnFlight> flight_;
  TrafficField traffic_;
  RgbImage lastPresented_;
  std::string lastCaption_;
  std::int32_t framesDrawn_ = 0;
  std::size_t trapsSeen_ = 0;
  std::size_t protocolErrorsSeen_ = 0;
  bool guardFaultReported_ = false;
  std::vector<std::string> faults_;
};

}  // namespace tolvern_host::viewer
