/*
 * Runs one thread per watchdog, which waits on an event without limit while nothing is armed and
 * for limitMs while a call is. Arm and Disarm change the state under the lock and then signal, so
 * the thread starts a new wait with the current state. A wait that times out on an unchanged
 * arming ends the process.
 */
#include <windows.h>
#include <cstdio>

#include "hostile/call_watchdog.h"

namespace tolvern_host::hostile {

// A thread that waits on an event, which every Arm and Disarm signals.
struct CallWatchdog::Watcher {
  explicit Watcher(double seconds) : limitMs(static_cast<DWORD>(seconds * 1000.0)) {
    InitializeCriticalSection(&lock);
    // An auto-reset event stays signalled until a wait takes it, so an Arm that falls between the
    // thread's unlock and its wait is not lost.
    changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, &Watcher::Run, this, 0, nullptr);
  }
  ~Watcher() {
    EnterCriticalSection(&lock);
    stopping = true;
    LeaveCriticalSection(&lock);
    SetEvent(changed);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(changed);
    DeleteCriticalSection(&lock);
  }

  static DWORD WINAPI Run(void* self) {
    static_cast<Watcher*>(self)->Watch();
    return 0;
  }

  void Watch() {
    for (;;) {
      EnterCriticalSection(&lock);
      const bool stop = stopping;
      const char* call = armedCall;
      // Tells one arming from the next: if the count changed by the time the wait expires, the
      // timeout belonged to an earlier call and is ignored.
      const unsigned long long generation = armings;
      LeaveCriticalSection(&lock);
      if (stop) return;
      if (WaitForSingleObject(changed, call == nullptr ? INFINITE : limitMs) != WAIT_TIMEOUT) continue;
      EnterCriticalSection(&lock);
      const bool expired = !stopping && armedCall != nullptr && armings == generation;
      LeaveCriticalSection(&lock);
      if (expired) {
        std::fprintf(stderr, "tolvern-host: %s has not returned after %.0f s\n", call, limitMs / 1000.0);
        std::fflush(stderr);
        // Exiting would wait for the thread that is blocked in its write.
        TerminateProcess(GetCurrentProcess(), kExitCallBlocked);
      }
    }
  }

  DWORD limitMs;
  CRITICAL_SECTION lock;
  HANDLE changed = nullptr;
  HANDLE thread = nullptr;
  const char* armedCall = nullptr;
  unsigned long long armings = 0;
  bool stopping = false;
};

CallWatchdog::CallWatchdog(double seconds) : watcher_(std::make_unique<Watcher>(seconds)) {}

// Destroying the Watcher stops and joins the thread before its handles are closed.
CallWatchdog::~CallWatchdog() = default;

void CallWatchdog::Arm(const char* callName) {
  EnterCriticalSection(&watcher_->lock);
  watcher_->armedCall = callName;
  ++watcher_->armings;
  LeaveCriticalSection(&watcher_->lock);
  SetEvent(watcher_->changed);
}

void CallWatchdog::Disarm() {
  EnterCriticalSection(&watcher_->lock);
  watcher_->armedCall = nullptr;
  ++watcher_->armings;
  LeaveCriticalSection(&watcher_->lock);
  SetEvent(watcher_->changed);
}

}  // namespace tolvern_host::hostile
