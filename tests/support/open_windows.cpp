#include "open_windows.h"

#include <vector>

namespace tolvern_test {

void CloseOpenWindows(tolvern_host::HostStandIn& host) {
  // References first: destroying a window may change the host's list.
  std::vector<std::uint32_t> open;
  for (const tolvern_host::HostWindow& window : host.windows().all()) {
    if (window.open) {
      open.push_back(window.reference);
    }
  }
  for (const std::uint32_t reference : open) {
    host.DestroyWindow(reference);
  }
}

}  // namespace tolvern_test
