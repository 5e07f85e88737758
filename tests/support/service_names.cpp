/*
 * Filters the host's call log down to service calls and trapped slots, keeping order and repeats
 * so tests can compare whole sequences.
 */
#include "service_names.h"

namespace tolvern_test {

std::vector<std::string> ServiceNames(const tolvern_host::HostStandIn& host) {
  std::vector<std::string> names;
  for (const tolvern_host::CallRecord& record : host.calls().records()) {
    if (record.kind == tolvern_host::CallKind::Service || record.kind == tolvern_host::CallKind::Trap) {
      names.push_back(record.name);
    }
  }
  return names;
}

}  // namespace tolvern_test
