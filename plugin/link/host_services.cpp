#include "link/host_services.h"

#include <cstring>

namespace {

using host_abi::ServiceSlot;

// The plug-in's copy of the host's table, one 4-byte entry point per slot.
// Zero-initialised at load, so every slot reads as empty until linked.
std::uint32_t serviceTable[host_abi::kServiceSlotCount];
static_assert(sizeof(serviceTable) == host_abi::kServiceTableBytes);

// The number the host hands DLLInitPrivate and reads back through
// DLLGetReferenceNumber: an entry point without arguments, so the value
// lives here between the two calls.
std::int32_t storedReferenceNumber;

// The entry point in `slot`, or null when the slot is empty. The entry is
// copied bytewise into the function pointer, which is 4 bytes on the host's
// platform like the entry itself.
template <typename Fn>
Fn ServiceEntry(ServiceSlot slot) {
  static_assert(sizeof(Fn) == sizeof(std::uint32_t));
  Fn fn;
  std::memcpy(&fn, &serviceTable[static_cast<std::uint32_t>(slot)], sizeof fn);
  return fn;
}

}  // namespace

void LinkHostServices(const void* table, std::int32_t number) {
  if (table == nullptr) {
    std::memset(serviceTable, 0, sizeof serviceTable);
  } else {
    std::memcpy(serviceTable, table, host_abi::kServiceTableBytes);
  }
  storedReferenceNumber = number;
}

std::int32_t HostReferenceNumber() { return storedReferenceNumber; }

// Each call yields a zero result (0, 0.0 or a null address) when its slot
// is empty, and otherwise passes its arguments through unchanged.
#define TOLVERN_DEFINE_HOST_CALL(Name, SlotNumber, Result, Parameters, Arguments)      \
  Result Host##Name Parameters {                                                       \
    const host_abi::Name##Fn fn = ServiceEntry<host_abi::Name##Fn>(ServiceSlot::Name); \
    if (fn == nullptr) {                                                               \
      return {};                                                                       \
    }                                                                                  \
    return fn Arguments;                                                               \
  }
TOLVERN_HOST_SERVICES(TOLVERN_DEFINE_HOST_CALL)
#undef TOLVERN_DEFINE_HOST_CALL
