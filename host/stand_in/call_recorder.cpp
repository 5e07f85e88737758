/*
 * Keeps calls as a flat list in the order they start, with nesting held as a number in each
 * record. Open hands out the index that SetResult and SetNote take later, and one Close must
 * follow each Open so the depth returns to where it was. CallsTo and ServiceCallCount scan the
 * list.
 */
#include "call_recorder.h"

#include <utility>

namespace tolvern_host {

std::size_t CallRecorder::Open(CallKind kind, std::int32_t slot, const char* name,
                               std::vector<CallArgument> arguments) {
  // Counted even with recording off, because Close lowers the depth for every call: an outer call
  // gets 0, one inside it 1.
  const std::int32_t depth = depth_++;
  if (!recording_) {
    return kNoRecord;
  }
  CallRecord record;
  record.kind = kind;
  record.slot = slot;
  record.name = name;
  record.arguments = std::move(arguments);
  record.depth = depth;
  records_.push_back(std::move(record));
  return records_.size() - 1;
}

void CallRecorder::SetResult(std::size_t record, CallArgument result) {
  if (record < records_.size()) {
    records_[record].hasResult = true;
    records_[record].result = std::move(result);
  }
}

void CallRecorder::SetNote(std::size_t record, const std::string& note) {
  if (record < records_.size()) {
    records_[record].note = note;
  }
}

std::vector<const CallRecord*> CallRecorder::CallsTo(std::int32_t slot) const {
  // The pointers lead into records_, so a later Open or Clear can leave them dangling.
  std::vector<const CallRecord*> calls;
  for (const CallRecord& record : records_) {
    if (record.kind == CallKind::Service && record.slot == slot) {
      calls.push_back(&record);
    }
  }
  return calls;
}

std::size_t CallRecorder::ServiceCallCount() const {
  std::size_t count = 0;
  for (const CallRecord& record : records_) {
    if (record.kind == CallKind::Service || record.kind == CallKind::Trap) {
      ++count;
    }
  }
  return count;
}

}  // namespace tolvern_host
