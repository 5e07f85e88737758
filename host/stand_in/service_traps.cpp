// One distinct trap function per service slot, so a call of a slot the
// plug-in must never use is caught and named. A trap takes no arguments:
// with the caller-cleans convention whatever the caller pushed is harmless.
#include <utility>

#include "host_internals.h"

namespace tolvern_host {

namespace {

template <std::uint32_t Slot>
std::int32_t TOLVERN_CALL TrapSlot() {
  HostStandIn::Internals::Trap(Slot);
  return 0;
}

using TrapFn = std::int32_t(TOLVERN_CALL*)();

template <std::uint32_t... Slots>
constexpr std::array<TrapFn, sizeof...(Slots)> MakeTraps(std::integer_sequence<std::uint32_t, Slots...>) {
  return {&TrapSlot<Slots>...};
}

constexpr auto kTraps = MakeTraps(std::make_integer_sequence<std::uint32_t, host_abi::kServiceSlotCount>{});

}  // namespace

void HostStandIn::Internals::InstallTraps(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table) {
  for (std::size_t slot = 0; slot < table.size(); ++slot) {
    table[slot] = FunctionWord(kTraps[slot]);
  }
}

}  // namespace tolvern_host
