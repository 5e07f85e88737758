// Closing the windows a test left open, as a host shutting down does.
#pragma once

#include "host_stand_in.h"

namespace tolvern_test {

// Destroys every window still open, so that the plug-in's data block of
// each goes back to it through its release callback.
void CloseOpenWindows(tolvern_host::HostStandIn& host);

}  // namespace tolvern_test
