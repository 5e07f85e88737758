// The files a run writes from what the plug-in presented: frame images as
// they arrive (PNG and raw RGBA, every outputEvery-th frame), and at the end
// the call log, the animation and the contact sheet.
#pragma once

#include <string>
#include <vector>

#include "call_log.h"
#include "host_stand_in.h"
#include "run_options.h"

namespace tolvern_host {

// What the contact sheet says under a frame: "frame N", the own position
// ("50.10N 5.20W") and the range caption the plug-in had drawn, if any.
std::vector<std::string> PanelLabel(const PresentedFrame& frame);

class ScenarioOutputs {
 public:
  // Makes the scenario's output folder when it names one.
  explicit ScenarioOutputs(const RunOptions& options);

  // Takes one presented frame: writes its files and keeps it when the
  // animation, the contact sheet or the caller wants it.
  void Present(const PresentedFrame& frame);

  // Writes the call log, the animation and the contact sheet.
  void Finish(const std::vector<CallRecord>& log);

  const std::vector<std::string>& writtenFiles() const { return written_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  // Why an output could not be written; empty when all were.
  const std::string& error() const { return error_; }
  // The frames kept for the caller (RunOptions::keepFrames).
  std::vector<PresentedFrame> TakeFrames() { return std::move(kept_); }

 private:
  void Written(const std::string& path, const std::string& error);
  std::string FrameFile(std::int32_t frame, const char* extension) const;
  bool SheetWants(std::int32_t frameIndex) const;

  const RunOptions& options_;
  bool keepImages_ = false;
  bool presentedAny_ = false;  // a frame got past outputEvery
  std::vector<PresentedFrame> kept_;
  std::vector<std::string> written_;
  std::vector<std::string> warnings_;
  std::string error_;
};

}  // namespace tolvern_host
