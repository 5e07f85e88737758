// Calls into the stand-in's service table exactly as the plug-in makes
// them: the entry at a slot, cast to that slot's function type.
#pragma once

#include <cstring>

#include "host_stand_in.h"

namespace host_test {

template <typename Fn>
Fn Service(const tolvern_host::HostStandIn& host, host_abi::ServiceSlot slot) {
  std::uint32_t word = host.table().Entry(static_cast<std::uint32_t>(slot));
  Fn fn = nullptr;
  std::memcpy(&fn, &word, sizeof fn);
  return fn;
}

template <typename Fn>
std::uint32_t Word(Fn fn) {
  std::uint32_t word = 0;
  std::memcpy(&word, &fn, sizeof word);
  return word;
}

}  // namespace host_test
