// The call log as it is recorded: one record per call, opened when the call
// starts and completed (result, note) when it ends, with the nesting depth
// of each. Recording can be switched off; then no record is kept, so a
// flight of any length runs in the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "call_log.h"
#include "link/host_abi.h"

namespace tolvern_host {

class CallRecorder {
 public:
  // What Open returns when nothing is recorded.
  static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

  bool recording() const { return recording_; }
  void SetRecording(bool on) { recording_ = on; }

  // Starts a call one level deeper than the calls still open; the record's
  // index, or kNoRecord.
  std::size_t Open(CallKind kind, std::int32_t slot, const char* name, std::vector<CallArgument> arguments);
  // Ends the innermost open call.
  void Close() { --depth_; }
  // Complete a record Open returned; ignored for kNoRecord and for records
  // cleared in the meantime.
  void SetResult(std::size_t record, CallArgument result);
  void SetNote(std::size_t record, const std::string& note);

  const std::vector<CallRecord>& records() const { return records_; }
  void Clear() { records_.clear(); }
  std::vector<const CallRecord*> CallsTo(std::int32_t slot) const;
  std::vector<const CallRecord*> CallsTo(host_abi::ServiceSlot slot) const {
    return CallsTo(static_cast<std::int32_t>(slot));
  }
  std::size_t ServiceCallCount() const;  // records of kind Service or Trap

 private:
  bool recording_ = true;
  std::int32_t depth_ = 0;
  std::vector<CallRecord> records_;
};

}  // namespace tolvern_host
