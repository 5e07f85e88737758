/*
 * Fills both records with sentinels before the plug-in sees them, and reads back what it wrote
 * over them.
 */
#include "host_records.h"

#include <cstring>

#include "function_word.h"

namespace tolvern_host {

HostRecords::HostRecords() {
  record_.fill(kRecordSentinel);
  info_.fill(kInfoSentinel);
}

std::string HostRecords::InfoText(std::size_t offset) const {
  std::string text;
  // The second test stops at the end of info_. A field never written gives sentinel characters,
  // not an empty text.
  for (std::size_t i = 0; i < host_abi::plugin_info::kTextFieldBytes && offset + i < info_.size(); ++i) {
    char c = static_cast<char>(info_[offset + i]);
    if (c == '\0') {
      break;
    }
    text += c;
  }
  return text;
}

std::int32_t HostRecords::InfoValue() const {
  std::int32_t value = 0;
  std::memcpy(&value, info_.data() + host_abi::plugin_info::kValueOffset, sizeof value);
  return value;
}

void* HostRecords::CallbackAddress(std::size_t word) const {
  // at throws std::out_of_range for a word of 32 or more.
  std::uint32_t value = record_.at(word);
  if (value == 0 || value == kRecordSentinel) {
    return nullptr;
  }
  return WordFunction<void*>(value);
}

}  // namespace tolvern_host
