// One distinct trap function per service slot, so a call of a slot the
// plug-in must never use is caught and named. A trap takes no arguments:
// with the caller-cleans convention whatever the caller pushed is harmless.
#include <cstdio>
#include <exception>
#include <utility>

#include "function_word.h"
#include "service_call.h"
#include "service_table.h"

namespace tolvern_host {

namespace {

void Trap(std::uint32_t slot) {
  HostStandIn* host = HostStandIn::Active();
  if (host == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: unused service slot %u called with no host active\n",
                 static_cast<unsigned>(slot));
    return;
  }
  // Nothing may unwind into the plug-in, which called the trap.
  try {
    host->faults().Trapped(slot);
    CallScope scope(*host, CallKind::Trap, static_cast<std::int32_t>(slot), "trap", {});
    scope.Result(logged::Int(0));
  } catch (const std::exception& failure) {
    host->faults().StandInFailed("trap", failure.what());
  }
}

template <std::uint32_t Slot>
std::int32_t TOLVERN_CALL TrapSlot() {
  Trap(Slot);
  return 0;
}

using TrapFn = std::int32_t(TOLVERN_CALL*)();

template <std::uint32_t... Slots>
constexpr std::array<TrapFn, sizeof...(Slots)> MakeTraps(std::integer_sequence<std::uint32_t, Slots...>) {
  return {&TrapSlot<Slots>...};
}

constexpr auto kTraps = MakeTraps(std::make_integer_sequence<std::uint32_t, host_abi::kServiceSlotCount>{});

}  // namespace

void FillWithTraps(EntryTable& table) {
  for (std::size_t slot = 0; slot < table.size(); ++slot) {
    table[slot] = FunctionWord(kTraps[slot]);
  }
}

}  // namespace tolvern_host
