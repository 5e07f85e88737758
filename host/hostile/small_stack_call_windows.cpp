/*
 * Runs one call on a new Windows thread and blocks until it has ended, so to the caller it behaves
 * like a plain call. Stack use is not measured here, so the result is 0.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "hostile/small_stack_call.h"

namespace tolvern_host::hostile {

namespace {

struct Work {
  void (*work)(void*);
  void* context;
};

DWORD WINAPI RunWork(void* argument) {
  const Work* const work = static_cast<const Work*>(argument);
  work->work(work->context);
  return 0;
}

}  // namespace

std::size_t RunOnSmallStack(std::size_t stackBytes, void (*work)(void*), void* context) {
  Work job{work, context};
  // The size is the whole reservation, the guard page within it.
  HANDLE thread = CreateThread(nullptr, stackBytes, RunWork, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: small stack: cannot start the thread\n");
    std::abort();
  }
  // job lives in this frame and the thread reads it through a pointer, so the function must not
  // return before the thread has ended.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return 0;
}

}  // namespace tolvern_host::hostile
