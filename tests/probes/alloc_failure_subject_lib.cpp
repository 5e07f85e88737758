// The library side of the subject: each allocation form once, in a fixed
// order. Every block is handed to an opaque sink before it is freed, so the
// compiler cannot pair and drop an allocation and its release.
#include <malloc.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "alloc_failure_subject.h"

extern "C" void* __libc_malloc(std::size_t bytes);

namespace alloc_failure_subject {

namespace {

void* volatile sink = nullptr;

void Keep(void* block) { sink = block; }

char Plain(void* block) {
  if (block != nullptr) {
    Keep(block);
    std::free(block);
    return 'O';
  }
  return errno == ENOMEM ? 'F' : 'X';
}

template <typename Allocate>
char Throwing(Allocate allocate) {
  try {
    allocate();
    return 'O';
  } catch (const std::bad_alloc&) {
    return 'F';
  }
}

}  // namespace

extern "C" void AllocateInEveryForm(char* outcome) {
  int i = 0;
  errno = 0;
  outcome[i++] = Plain(std::malloc(24));
  errno = 0;
  outcome[i++] = Plain(std::calloc(3, 8));
  errno = 0;
  outcome[i++] = Plain(std::realloc(nullptr, 40));
  {
    // A failed realloc leaves the block it was given as it was.
    char* block = static_cast<char*>(__libc_malloc(8));
    std::memcpy(block, "abcdefg", 8);
    errno = 0;
    void* grown = std::realloc(block, 4096);
    if (grown != nullptr) {
      outcome[i++] = std::memcmp(grown, "abcdefg", 8) == 0 ? 'O' : 'X';
      Keep(grown);
      std::free(grown);
    } else {
      outcome[i++] = errno == ENOMEM && std::memcmp(block, "abcdefg", 8) == 0 ? 'F' : 'X';
      std::free(block);
    }
  }
  errno = 0;
  outcome[i++] = Plain(std::aligned_alloc(64, 128));
  {
    void* block = nullptr;
    const int result = posix_memalign(&block, 32, 100);
    outcome[i++] = result == 0 ? Plain(block) : result == ENOMEM && block == nullptr ? 'F' : 'X';
  }
  errno = 0;
  outcome[i++] = Plain(memalign(16, 48));
  outcome[i++] = Throwing([] {
    int* one = new int(1);
    Keep(one);
    delete one;
  });
  outcome[i++] = Throwing([] {
    int* four = new int[4];
    Keep(four);
    delete[] four;
  });
  {
    int* one = new (std::nothrow) int(2);
    outcome[i++] = one != nullptr ? 'O' : 'F';
    Keep(one);
    delete one;
    int* four = new (std::nothrow) int[4];
    outcome[i++] = four != nullptr ? 'O' : 'F';
    Keep(four);
    delete[] four;
  }
  struct alignas(64) Wide {
    char bytes[64];
  };
  outcome[i++] = Throwing([] {
    Wide* one = new Wide();
    Keep(one);
    delete one;
  });
  outcome[i++] = Throwing([] {
    Wide* two = new Wide[2];
    Keep(two);
    delete[] two;
  });
  {
    Wide* one = new (std::nothrow) Wide();
    outcome[i++] = one != nullptr ? 'O' : 'F';
    Keep(one);
    delete one;
    Wide* two = new (std::nothrow) Wide[2];
    outcome[i++] = two != nullptr ? 'O' : 'F';
    Keep(two);
    delete[] two;
  }
  // Made inside the C library on this library's behalf.
  errno = 0;
  outcome[i++] = Plain(strdup("a copy"));
  outcome[i] = '\0';
}

}  // namespace alloc_failure_subject
