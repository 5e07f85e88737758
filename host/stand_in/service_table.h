// The table of 547 service entry points the stand-in hands the plug-in:
// the host's service at each used slot, a trap of its own at every other,
// and slots a test has emptied, as a host that lacks the service would.
#pragma once

#include <array>
#include <cstdint>

#include "link/host_abi.h"

namespace tolvern_host {

using EntryTable = std::array<std::uint32_t, host_abi::kServiceSlotCount>;

// Every slot gets its own trap (service_traps.cpp).
void FillWithTraps(EntryTable& table);
// Each used slot gets the stand-in's service (host_services.cpp).
void FillWithServices(EntryTable& table);

class ServiceTable {
 public:
  ServiceTable();
  ServiceTable(const ServiceTable&) = delete;
  ServiceTable& operator=(const ServiceTable&) = delete;

  // The table as the plug-in receives it: kServiceTableBytes bytes.
  const void* data() const { return entries_.data(); }
  std::uint32_t Entry(std::uint32_t slot) const { return entries_.at(slot); }
  void Empty(host_abi::ServiceSlot slot);
  void Restore(host_abi::ServiceSlot slot);

 private:
  EntryTable entries_{};
  EntryTable full_{};
};

}  // namespace tolvern_host
