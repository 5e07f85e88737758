// The host services the plug-in called, by name, as the stand-in logged them.
#pragma once

#include <string>
#include <vector>

#include "host_stand_in.h"

namespace tolvern_test {

// The names of the service calls and trapped slots in the host's log (the
// callbacks and entry points left out), in call order.
std::vector<std::string> ServiceNames(const tolvern_host::HostStandIn& host);

}  // namespace tolvern_test
