#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostile/small_stack_call.h"

namespace tolvern_host::hostile {

namespace {

// The byte every stack byte holds before the call, so that the deepest
// byte written can be found afterwards.
constexpr unsigned char kUnusedStack = 0xA5;

struct Work {
  void (*work)(void*);
  void* context;
};

void* RunWork(void* argument) {
  const Work* const work = static_cast<const Work*>(argument);
  work->work(work->context);
  return nullptr;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "tolvern host stand-in: small stack: %s\n", what);
  std::abort();
}

}  // namespace

std::size_t RunOnSmallStack(std::size_t stackBytes, void (*work)(void*), void* context) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // One page below the stack, never mapped for access: an overflow faults
  // there instead of writing into whatever lies below.
  void* const mapping = mmap(nullptr, stackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    Fail("no memory for the stack");
  }
  auto* const guard = static_cast<unsigned char*>(mapping);
  unsigned char* const stack = guard + page;
  if (mprotect(guard, page, PROT_NONE) != 0) {
    Fail("cannot protect the guard page");
  }
  std::memset(stack, kUnusedStack, stackBytes);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (pthread_attr_setstack(&attributes, stack, stackBytes) != 0) {
    Fail("the stack was refused");
  }
  Work job{work, context};
  pthread_t thread;
  if (pthread_create(&thread, &attributes, RunWork, &job) != 0) {
    Fail("cannot start the thread");
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  std::size_t untouched = 0;
  while (untouched < stackBytes && stack[untouched] == kUnusedStack) {
    ++untouched;
  }
  munmap(mapping, stackBytes + page);
  return stackBytes - untouched;
}

}  // namespace tolvern_host::hostile
