/*
 * Runs one plug-in from load to unload and moves the simulated world around it. Start builds a
 * fresh host, flight and traffic, loads the module and makes the opening calls; Frame, KeyPress
 * and Click then call in while the session runs; Stop closes windows, ends the plug-in and unloads
 * it. After such calls CollectAfterCall takes the caption and new faults from the host's records
 * into the session and empties the call log.
 */
#include "viewer_session.h"

#include <utility>

namespace tolvern_host::viewer {

ViewerSession::~ViewerSession() { Stop(); }

std::string ViewerSession::Start(const SessionSetup& setup) {
  Stop();
  host_ = std::make_unique<HostStandIn>(setup.resourcesFolder.empty() ? HostStandIn::DefaultResourcesFolder()
                                                                      : setup.resourcesFolder);
  // An interactive session runs for as long as someone watches: the
  // stand-in keeps no frames, and the log is emptied after every call.
  host_->presented().SetKeeping(false);
  // The sink holds this, so the session must stay at the same address while host_ lives.
  host_->presented().SetSink([this](const PresentedFrame& frame) { lastPresented_ = frame.image; });
  canvas_ = std::make_unique<HostCanvas>();
  flight_ = std::make_unique<OwnFlight>(setup.start, setup.headingDegrees, setup.speedKnots);
  traffic_ = TrafficField{};
  for (const TrafficSpec& placement : Scenario::SpreadTraffic(setup.trafficCount)) {
    traffic_.Place(setup.start, placement);
  }
  lastPresented_ = RgbImage{};
  lastCaption_.clear();
  framesDrawn_ = 0;
  // These are positions in the host's fault lists, and the host is new, so they start again at
  // zero.
  trapsSeen_ = protocolErrorsSeen_ = 0;
  guardFaultReported_ = false;
  faults_.clear();

  std::string error = module_.Load(setup.pluginPath, setup.workingDirectory);
  if (!error.empty()) {
    host_.reset();
    return error;
  }
  const EntryPoints& entry = module_.entryPoints();
  host_->SetOwnPosition(flight_->position());
  host_->SetObjects(traffic_.HostObjects());
  host_->CallSdkVersion(entry.getSdkVersion);
  host_->CallInitPrivate(entry.initPrivate, setup.referenceNumber);
  host_->CallInit(entry.init, setup.initValue);
  CollectAfterCall();
  return {};
}

void ViewerSession::Stop() {
  if (!module_.loaded()) {
    host_.reset();
    return;
  }
  // A host that shuts down closes the plug-in's windows first, so their
  // window data is released before the plug-in goes.
  std::vector<std::uint32_t> open;
  // References are gathered first because DestroyWindow may change the list being walked.
  for (const HostWindow& window : host_->windows().all()) {
    if (window.open) {
      open.push_back(window.reference);
    }
  }
  for (std::uint32_t reference : open) {
    host_->DestroyWindow(reference);
  }
  host_->CallKill(module_.entryPoints().kill);
  // Runs while host_ still exists, so faults raised during shutdown can be taken after Stop, until
  // the next Start clears them.
  CollectAfterCall();
  module_.Unload();
  host_.reset();
}

void ViewerSession::KeyPress(std::int32_t keyCode) {
  if (!running()) {
    return;
  }
  host_->CallKeyPress(keyCode);
  CollectAfterCall();
}

bool ViewerSession::Click(std::int32_t x, std::int32_t y) {
  if (!running()) {
    return false;
  }
  const HostWindow* window = host_->windows().NewestOpen();
  if (window == nullptr) {
    return false;
  }
  host_->CallMouseClick(window->reference, x, y);
  CollectAfterCall();
  return true;
}

bool ViewerSession::mapOpen() const { return host_ != nullptr && host_->windows().anyOpen(); }

bool ViewerSession::Frame(double elapsedSeconds) {
  if (!running()) {
    return false;
  }
  double seconds = elapsedSeconds > 0.0 ? elapsedSeconds : 0.0;
  flight_->Advance(seconds);
  traffic_.Advance(seconds);
  host_->SetOwnPosition(flight_->position());
  host_->SetObjects(traffic_.HostObjects());
  host_->SetFrameTime(seconds);
  // The world has already moved on at this point even with the map closed, so a reopened map
  // starts from the current position.
  if (!host_->windows().anyOpen()) {
    return false;
  }
  host_->BeginFrame(framesDrawn_);
  host_->CallDrawFrame(*canvas_);
  ++framesDrawn_;
  CollectAfterCall();
  return true;
}

void ViewerSession::CollectAfterCall() {
  // Must read the log before the Clear below. A later text in the list replaces an earlier one,
  // and the old caption stays when no text was drawn.
  for (const CallRecord* call : host_->calls().CallsTo(ServiceSlot::DrawText)) {
    // The caption is the last argument: the text the plug-in had drawn.
    if (!call->arguments.empty() && call->arguments.back().kind == CallArgument::Kind::Text) {
      lastCaption_ = call->arguments.back().text;
    }
  }
  host_->calls().Clear();

  const std::vector<std::uint32_t>& traps = host_->faults().trappedSlots();
  // The host's list is not emptied here; trapsSeen_ marks how far it has been reported. With 2
  // seen and 3 in the list, only traps[2] is added.
  for (; trapsSeen_ < traps.size(); ++trapsSeen_) {
    faults_.push_back("the plug-in called unused service slot " + std::to_string(traps[trapsSeen_]));
  }
  const std::vector<std::string>& errors = host_->faults().protocolErrors();
  for (; protocolErrorsSeen_ < errors.size(); ++protocolErrorsSeen_) {
    faults_.push_back(errors[protocolErrorsSeen_]);
  }
  // Reported once per session, since the flag stays set until the next Start.
  if (!guardFaultReported_ && !canvas_->guardsIntact()) {
    guardFaultReported_ = true;
    faults_.push_back("the plug-in wrote outside the canvas");
  }
}

// Leaves faults_ empty, so a fault is handed out once.
std::vector<std::string> ViewerSession::TakeFaults() { return std::exchange(faults_, {}); }

}  // namespace tolvern_host::viewer
