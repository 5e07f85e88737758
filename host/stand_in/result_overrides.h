// Results a test injects in place of the host's own, by service slot.
#pragma once

#include <cstdint>
#include <map>

#include "link/host_abi.h"

namespace tolvern_host {

class ResultOverrides {
 public:
  void SetInt(host_abi::ServiceSlot slot, std::int32_t value) { ints_[Key(slot)] = value; }
  void SetReal(host_abi::ServiceSlot slot, double value) { reals_[Key(slot)] = value; }
  void Clear(host_abi::ServiceSlot slot) {
    ints_.erase(Key(slot));
    reals_.erase(Key(slot));
  }
  // True, with value replaced, when a result is injected for slot.
  bool Int(host_abi::ServiceSlot slot, std::int32_t& value) const { return Find(ints_, slot, value); }
  bool Real(host_abi::ServiceSlot slot, double& value) const { return Find(reals_, slot, value); }

 private:
  static std::uint32_t Key(host_abi::ServiceSlot slot) { return static_cast<std::uint32_t>(slot); }
  template <typename Value>
  static bool Find(const std::map<std::uint32_t, Value>& values, host_abi::ServiceSlot slot, Value& value) {
    auto found = values.find(Key(slot));
    if (found == values.end()) {
      return false;
    }
    value = found->second;
    return true;
  }

  std::map<std::uint32_t, std::int32_t> ints_;
  std::map<std::uint32_t, double> reals_;
};

}  // namespace tolvern_host
