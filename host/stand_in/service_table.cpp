/*
 * Builds the full table once, traps first so that services replace them in used slots, and keeps
 * it beside the live copy so Restore can undo Empty.
 */
#include "service_table.h"

namespace tolvern_host {

ServiceTable::ServiceTable() {
  FillWithTraps(full_);
  FillWithServices(full_);
  entries_ = full_;
}

void ServiceTable::Empty(host_abi::ServiceSlot slot) { entries_.at(static_cast<std::uint32_t>(slot)) = 0; }

void ServiceTable::Restore(host_abi::ServiceSlot slot) {
  const auto index = static_cast<std::uint32_t>(slot);
  entries_.at(index) = full_.at(index);
}

}  // namespace tolvern_host
