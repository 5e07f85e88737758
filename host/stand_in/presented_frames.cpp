/*
 * Clears the pending text, shows the frame to the sink, and only then moves it into the kept list.
 */
#include "presented_frames.h"

namespace tolvern_host {

void PresentedFrames::Present(PresentedFrame frame) {
  drawnText_.clear();
  if (sink_) {
    sink_(frame);
  }
  if (keeping_) {
    frames_.push_back(std::move(frame));
  }
}

}  // namespace tolvern_host
