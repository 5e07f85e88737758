// The floating-point environment the plug-in computes in, whatever its host
// keeps. A 32-bit Windows host may run with the x87 at single precision,
// with exceptions unmasked, or with MXCSR flushing to zero or rounding
// another way; under those the line data would read, the clipper compute
// and the trace print differently, and an unmasked inexact result would
// end the host. So every entry point and callback, and the construction
// and destruction of the library's objects at load and unload, run in the
// environment of a freshly started program: round to nearest, every
// exception masked, no flush-to-zero, the platform's x87 precision. The
// host's environment, exception flags included, is given back on return.
#pragma once

#include <cstdint>
#include <utility>

// One switch into the plug-in's environment and back: one save and one
// restore of both the x87 environment and MXCSR.
class FpEnvironmentSwitch {
 public:
  // Saves the host's environment and sets the plug-in's.
  void Enter();
  // Sets the saved environment back; only after Enter.
  void Leave();

 private:
  std::uint32_t hostX87_[7] = {};  // the 28-byte image fnstenv writes in 32-bit mode
  std::uint32_t hostMxcsr_ = 0;
};

// The plug-in's environment for the life of the guard.
class FpEnvironmentGuard {
 public:
  FpEnvironmentGuard() { switch_.Enter(); }
  ~FpEnvironmentGuard() { switch_.Leave(); }
  FpEnvironmentGuard(const FpEnvironmentGuard&) = delete;
  FpEnvironmentGuard& operator=(const FpEnvironmentGuard&) = delete;

 private:
  FpEnvironmentSwitch switch_;
};

// An object of static lifetime whose constructor and destructor run in the
// plug-in's environment: the loader builds and destroys the library's
// objects in whatever environment the host has at load and unload.
template <typename Object>
class BuiltInPluginFpEnvironment {
 public:
  template <typename... Arguments>
  explicit BuiltInPluginFpEnvironment(Arguments&&... arguments)
      : entered_(), object_(std::forward<Arguments>(arguments)...) {
    entered_.value.Leave();
  }
  ~BuiltInPluginFpEnvironment() { entered_.value.Enter(); }  // object_ is destroyed next, then entered_
  BuiltInPluginFpEnvironment(const BuiltInPluginFpEnvironment&) = delete;
  BuiltInPluginFpEnvironment& operator=(const BuiltInPluginFpEnvironment&) = delete;

  Object& object() { return object_; }

 private:
  // Enters when built (before object_) and leaves when destroyed (after it).
  struct EnteredSwitch {
    EnteredSwitch() { value.Enter(); }
    ~EnteredSwitch() { value.Leave(); }
    FpEnvironmentSwitch value;
  };
  EnteredSwitch entered_;
  Object object_;
};
