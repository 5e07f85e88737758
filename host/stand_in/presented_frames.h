// The frames the plug-in presented through HostPresentCanvas: each handed
// to a sink as it comes and kept when asked to, with the text the host drew
// since the frame before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geodesy.h"
#include "rgb_image.h"

namespace tolvern_host {

// One frame the plug-in presented.
struct PresentedFrame {
  std::int32_t frameIndex = -1;  // the index given to BeginFrame, or -1
  RgbImage image;
  GeoDegrees position;  // the own vehicle's, when the frame was presented
  std::string caption;  // the last text the host drew since the frame before
};

class PresentedFrames {
 public:
  using Sink = std::function<void(const PresentedFrame&)>;

  // Called with every presented frame, kept or not.
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void SetKeeping(bool keep) { keeping_ = keep; }  // default true
  // Hands a presented frame to the sink, and keeps it when asked to.
  void Present(PresentedFrame frame);
  void Clear() { frames_.clear(); }
  // The text HostDrawText drew, until the next frame is presented.
  void NoteDrawnText(const std::string& text) { drawnText_ = text; }

  const std::vector<PresentedFrame>& frames() const { return frames_; }
  const std::string& drawnText() const { return drawnText_; }

 private:
  bool keeping_ = true;
  std::vector<PresentedFrame> frames_;
  Sink sink_;
  std::string drawnText_;
};

}  // namespace tolvern_host
