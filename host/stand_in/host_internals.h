// Private to the stand-in's implementation: the pieces the service
// functions, the traps and the stand-in share.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_stand_in.h"

namespace tolvern_host {

struct HostStandIn::Internals {
  // Opens a log record for a call and closes it (depth, result) at the end.
  class Scope {
   public:
    Scope(HostStandIn& host, CallKind kind, std::int32_t slot, const char* name, std::vector<CallArgument> arguments);
    // A service call, logged under the slot's number and name.
    Scope(HostStandIn& host, ServiceSlot slot, std::vector<CallArgument> arguments)
        : Scope(host, CallKind::Service, static_cast<std::int32_t>(slot), host_abi::ServiceName(slot),
                std::move(arguments)) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    void Result(CallArgument result);
    void Note(const std::string& note);

   private:
    HostStandIn& host_;
    std::size_t index_;
  };

  static CallArgument Int(std::int32_t value);
  static CallArgument Code(std::uint32_t value);
  static CallArgument Real(double value);
  static CallArgument Measured(double value);
  static CallArgument Address(HostStandIn& host, const void* address, const char* role);
  // The zero-terminated text at address, read as the host reads a name.
  static CallArgument Text(HostStandIn& host, const char* text, const char* role);

  static void Trap(std::uint32_t slot);
  static void ProtocolError(HostStandIn& host, const std::string& message);
  static void InstallServices(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table);
  static void InstallTraps(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table);
  static std::uint32_t Word(const void* address);

  static bool OverriddenInt(const HostStandIn& host, ServiceSlot slot, std::int32_t& value);
  static bool OverriddenReal(const HostStandIn& host, ServiceSlot slot, double& value);

  static HostWindow* FindWindow(HostStandIn& host, std::uint32_t reference);
  static void CloseWindow(HostStandIn& host, HostWindow& window);
};

template <typename Fn>
std::uint32_t FunctionWord(Fn fn) {
  static_assert(sizeof(Fn) == 4);
  std::uint32_t word = 0;
  std::memcpy(&word, &fn, sizeof word);
  return word;
}

template <typename Fn>
Fn WordFunction(std::uint32_t word) {
  static_assert(sizeof(Fn) == 4);
  Fn fn = nullptr;
  std::memcpy(&fn, &word, sizeof fn);
  return fn;
}

}  // namespace tolvern_host
