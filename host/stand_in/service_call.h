// What surrounds every call across the boundary in the stand-in: a record
// in the call log, opened when the call starts and completed when it ends,
// and the log's view of the values that cross.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "call_log.h"
#include "host_stand_in.h"

namespace tolvern_host {

class CallScope {
 public:
  // A service call, logged under its slot's number and name.
  CallScope(HostStandIn& host, ServiceSlot slot, std::vector<CallArgument> arguments);
  // Any other call: a trap (with its slot), a callback or an entry point (-1).
  CallScope(HostStandIn& host, CallKind kind, std::int32_t slot, const char* name, std::vector<CallArgument> arguments);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  void Result(CallArgument result);
  void Note(const std::string& note);

 private:
  CallRecorder& recorder_;
  std::size_t record_;
};

// The log's view of one value.
namespace logged {
CallArgument Int(std::int32_t value);
CallArgument Code(std::uint32_t value);
CallArgument Real(double value);
CallArgument Measured(double value);
CallArgument Address(HostStandIn& host, const void* address, const char* role);
// The zero-terminated text at address, read as the host reads a name.
CallArgument Text(HostStandIn& host, const char* text, const char* role);
}  // namespace logged

}  // namespace tolvern_host
