// The stand-in playing a host that is hostile in the ways real 32-bit
// Windows programs are: a floating-point environment of its own choosing,
// a stack aligned to 4 bytes only, no console, calls from a thread with a
// small stack. While a HostileHost exists,
// every call into the plug-in made through CallPlugin (and the library's
// load and unload, through InHostEnvironment) runs in that host's
// environment, and the environment found on return is checked against it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "hostile/call_watchdog.h"
#include "hostile/fp_environment.h"
#include "hostile/misaligned_call.h"
#include "hostile/small_stack_call.h"
#include "hostile/standard_output.h"

namespace tolvern_host::hostile {

struct HostileSettings {
  std::optional<std::uint16_t> x87Control;  // unset: left as the stand-in has it
  std::optional<std::uint32_t> mxcsr;
  std::optional<std::uint32_t> misalignBytes;  // unset: plain calls
  StandardOutputMode standardOutput = StandardOutputMode::Unchanged;
  double callTimeoutSeconds = 0.0;             // 0: no limit
  std::optional<std::uint32_t> smallStackKib;  // unset: calls on the stand-in's own thread

  bool any() const {
    return x87Control || mxcsr || misalignBytes || standardOutput != StandardOutputMode::Unchanged ||
           callTimeoutSeconds > 0.0 || smallStackKib;
  }
};

// True when `option` is one of the hostile host's options: --x87 WORDS,
// --mxcsr WORDS, --misalign 0|4|8|12, --stdout closed|full-pipe,
// --call-timeout SECONDS, --small-stack KIB. `error` is set when its value
// is bad.
bool ParseHostileOption(const std::string& option, const std::string& value, HostileSettings& settings,
                        std::string& error);
// The lines of --help that describe those options.
const char* HostileUsageText();

class HostileHost {
 public:
  explicit HostileHost(const HostileSettings& settings);
  ~HostileHost();
  HostileHost(const HostileHost&) = delete;
  HostileHost& operator=(const HostileHost&) = delete;

  // The one that exists, or null.
  static HostileHost* Active();

  const HostileSettings& settings() const { return settings_; }
  // One message per call that returned with another environment than the
  // one it was made in, naming the call and both environments.
  const std::vector<std::string>& violations() const { return violations_; }

  // With a small stack: the most bytes of it one call used (0 where the
  // platform cannot tell), and the name of that call.
  std::size_t deepestStackBytes() const { return deepestStackBytes_; }
  const std::string& deepestStackCall() const { return deepestStackCall_; }

  // Runs work() (the library's load or unload) in the host's environment,
  // on the small stack when one is set.
  template <typename Work>
  void InHostEnvironment(const char* name, Work&& work) {
    OnHostThread(name, [&] {
      const Entered entered = Enter();
      work();
      Leave(name, entered);
    });
  }

  // Calls a plug-in function of 32-bit arguments in the host's environment,
  // through the misaligning call when one is set.
  template <typename Result, typename... Parameters, typename... Arguments>
  Result Call(const char* name, Result (*function)(Parameters...), Arguments... arguments) {
    static_assert(sizeof...(Parameters) == sizeof...(Arguments) && sizeof...(Parameters) <= kMaxCallWords);
    static_assert(((sizeof(Parameters) == 4) && ...), "every argument is one 32-bit word");
    if constexpr (!std::is_void_v<Result>) static_assert(sizeof(Result) == 4);
    const std::uint32_t words[sizeof...(Parameters) + 1] = {Word(static_cast<Parameters>(arguments))..., 0};
    const void* address = nullptr;
    std::memcpy(&address, &function, sizeof address);
    std::uint32_t returned = 0;
    OnHostThread(name, [&] {
      const Entered entered = Enter();
      if (watchdog_) watchdog_->Arm(name);
      if (settings_.misalignBytes) {
        returned = CallMisaligned(address, words, sizeof...(Parameters), *settings_.misalignBytes);
      } else if constexpr (std::is_void_v<Result>) {
        function(static_cast<Parameters>(arguments)...);
      } else {
        returned = Word(function(static_cast<Parameters>(arguments)...));
      }
      if (watchdog_) watchdog_->Disarm();
      Leave(name, entered);
    });
    if constexpr (!std::is_void_v<Result>) {
      Result result;
      std::memcpy(&result, &returned, sizeof result);
      return result;
    }
  }

 private:
  // Runs call() here, or on a thread with the small stack when one is set,
  // and keeps the deepest stack a call used.
  template <typename Call>
  void OnHostThread(const char* name, Call&& call) {
    if (!settings_.smallStackKib) {
      call();
      return;
    }
    auto run = [](void* context) { (*static_cast<std::remove_reference_t<Call>*>(context))(); };
    const std::size_t used = RunOnSmallStack(std::size_t{*settings_.smallStackKib} << 10, run, &call);
    if (used > deepestStackBytes_) {
      deepestStackBytes_ = used;
      deepestStackCall_ = name;
    }
  }

  template <typename Value>
  static std::uint32_t Word(Value value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
  }
  // One call's environments. Calls nest (the plug-in calls a service that
  // calls a callback), so each call keeps its own.
  struct Entered {
    FpEnvironment own;   // the stand-in's, set back on return
    FpEnvironment host;  // the one the call is made in, expected on return
  };
  // Saves the stand-in's own environment and sets the host's.
  Entered Enter();
  // Checks the environment against the call's host environment, then sets
  // the stand-in's back.
  void Leave(const char* name, const Entered& entered);

  HostileSettings settings_;
  std::vector<std::string> violations_;
  std::unique_ptr<CallWatchdog> watchdog_;
  std::size_t deepestStackBytes_ = 0;
  std::string deepestStackCall_;
};

// How the stand-in calls every entry point and callback: plainly, or
// through the active HostileHost.
template <typename Result, typename... Parameters, typename... Arguments>
Result CallPlugin(const char* name, Result (*function)(Parameters...), Arguments... arguments) {
  if (HostileHost* host = HostileHost::Active()) {
    return host->Call(name, function, arguments...);
  }
  return function(static_cast<Parameters>(arguments)...);
}

}  // namespace tolvern_host::hostile
