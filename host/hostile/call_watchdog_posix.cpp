/*
 * Runs one thread per watchdog, which sleeps until a call is armed and ends the process if that
 * call is still armed at its deadline. The mutex guards armedCall, deadline and stopping. Arm
 * wakes the thread to take up the new deadline; Disarm need not, since a thread that wakes later
 * finds no call and goes back to sleep.
 */
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "hostile/call_watchdog.h"

namespace tolvern_host::hostile {

struct CallWatchdog::Watcher {
  explicit Watcher(double seconds) : limit(seconds), thread([this] { Watch(); }) {}

  void Watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      if (armedCall == nullptr) {
        changed.wait(lock);
        continue;
      }
      const auto armedUntil = deadline;
      // A timeout counts only for the arming that was waited for. If another call was armed
      // meanwhile, deadline has moved on and the loop waits again.
      if (changed.wait_until(lock, armedUntil) == std::cv_status::timeout && armedCall != nullptr &&
          deadline == armedUntil && !stopping) {
        std::fprintf(stderr, "tolvern-host: %s has not returned after %.0f s\n", armedCall, limit.count());
        std::fflush(stderr);
        // Skips exit handlers and static destructors, which could block as well; hence the flush
        // by hand.
        std::_Exit(kExitCallBlocked);
      }
    }
  }

  std::chrono::duration<double> limit;
  std::mutex mutex;
  std::condition_variable changed;
  const char* armedCall = nullptr;
  std::chrono::steady_clock::time_point deadline;
  bool stopping = false;
  std::thread thread;  // last: starts once the rest is built
};

CallWatchdog::CallWatchdog(double seconds) : watcher_(std::make_unique<Watcher>(seconds)) {}

CallWatchdog::~CallWatchdog() {
  {
    std::lock_guard<std::mutex> lock(watcher_->mutex);
    watcher_->stopping = true;
  }
  watcher_->changed.notify_all();
  watcher_->thread.join();
}

void CallWatchdog::Arm(const char* callName) {
  {
    std::lock_guard<std::mutex> lock(watcher_->mutex);
    watcher_->armedCall = callName;
    watcher_->deadline = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(watcher_->limit);
  }
  watcher_->changed.notify_all();
}

void CallWatchdog::Disarm() {
  std::lock_guard<std::mutex> lock(watcher_->mutex);
  watcher_->armedCall = nullptr;
}

}  // namespace tolvern_host::hostile
