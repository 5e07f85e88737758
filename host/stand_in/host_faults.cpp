#include "host_faults.h"

namespace tolvern_host {

void HostFaults::StandInFailed(const char* where, const char* what) noexcept {
  ++standInFailureCount_;
  if (standInFailures_.size() >= kKeptFailureTexts) {
    return;
  }
  try {
    standInFailures_.push_back(std::string(where) + " failed: " + what);
  } catch (...) {
    // Counted above; the text is what could not be kept.
  }
}

}  // namespace tolvern_host
