// Ends the process when a call into the plug-in does not return in time. A
// host whose frame blocks for good (the plug-in writing to a full pipe that
// nobody reads, say) is better reported by the name of the call than left
// hanging. One implementation per platform.
#pragma once

#include <memory>

namespace tolvern_host::hostile {

// Exit status of a process that a watchdog ended.
constexpr int kExitCallBlocked = 4;

class CallWatchdog {
 public:
  explicit CallWatchdog(double seconds);
  ~CallWatchdog();
  CallWatchdog(const CallWatchdog&) = delete;
  CallWatchdog& operator=(const CallWatchdog&) = delete;

  // From Arm to Disarm at most `seconds` may pass; else the process writes
  // "tolvern-host: NAME has not returned after S s" on standard error and
  // exits with kExitCallBlocked. `callName` must outlive the call.
  void Arm(const char* callName);
  void Disarm();

  struct Watcher;

 private:
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace tolvern_host::hostile
