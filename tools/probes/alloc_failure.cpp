// An allocation-failure probe, preloaded (LD_PRELOAD) into a program: it
// counts the allocations whose caller lies inside one chosen object, the
// plug-in library or the main program, and fails the Nth of them, or every
// one from the Nth on, the way a full heap would: malloc and its kin return
// null, operator new throws std::bad_alloc, its nothrow forms return null.
// Allocations made from anywhere else pass untouched and uncounted.
//
//   TOLVERN_FAIL_FROM   file name (last path part) of the object whose calls
//                       count, e.g. TOLVERN-0.1.1.so, or the main program's
//                       own file name, e.g. linesetconv. Unset: nothing counts.
//   TOLVERN_FAIL_AT     N, the first counted allocation that fails (from 1);
//                       0 or unset: none fails, the run is only counted.
//   TOLVERN_FAIL_ONWARD 1: every counted allocation from the Nth on fails;
//                       otherwise only the Nth.
//   TOLVERN_FAIL_THROUGH file names, separated by spaces, of libraries whose
//                       allocations are charged to whoever called into them,
//                       e.g. "libstdc++.so.6 libc.so.6": a std::string the
//                       object builds, a file it opens. Unset: none.
//   TOLVERN_FAIL_REPORT a file that receives, at exit, "counted C failed F":
//                       a sweep learns from a clean run the range of N.
//
// The caller is the return address of the allocation function itself; when
// that lies in a library named in TOLVERN_FAIL_THROUGH, the stack is walked
// (by the unwinder, as an exception would be) to the first frame outside
// those libraries.
// Memory comes from the C library's own allocator entry points, so free and
// operator delete need no interposing; valloc and pvalloc, which nothing
// here calls, pass untouched. Built only where those entry points exist and
// no sanitizer owns malloc (see CMakeLists.txt).
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void* __libc_memalign(std::size_t alignment, std::size_t bytes);
}

namespace {

struct Settings {
  bool ready = false;  // read from the environment by the constructor below
  char object[256] = {};
  unsigned long failAt = 0;
  bool onward = false;
  char through[1024] = {};  // " name name ... ", spaces round every name
  char report[1024] = {};
  char programName[256] = {};      // the main program's file name, from /proc/self/exe
  const link_map* self = nullptr;  // this interposer's own object
};

Settings settings;
std::atomic<unsigned long> counted{0};
std::atomic<unsigned long> failed{0};

const char* LastPathPart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

void CopyText(char* to, std::size_t size, const char* from) {
  std::size_t n = std::strlen(from);
  if (n >= size) n = size - 1;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

const link_map* ObjectAt(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return map;
}

// The file name of an object; the main program's link map has an empty
// name, so its file name is the program's own.
const char* ObjectName(const link_map* map) {
  return map->l_name != nullptr && map->l_name[0] != '\0' ? LastPathPart(map->l_name) : settings.programName;
}

bool IsThroughLibrary(const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(settings.through, name); at != nullptr; at = std::strstr(at + 1, name)) {
    if (at[-1] == ' ' && at[length] == ' ') return true;
  }
  return false;
}

struct StackWalk {
  const link_map* charged = nullptr;
  int frames = 0;
};

// One frame of the walk: past this interposer and the libraries allocations
// go through, the first other object is the one charged.
_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* argument) {
  auto* walk = static_cast<StackWalk*>(argument);
  const _Unwind_Ptr ip = _Unwind_GetIP(context);
  if (ip == 0 || ++walk->frames > 64) return _URC_END_OF_STACK;
  const link_map* map = ObjectAt(reinterpret_cast<const void*>(ip - 1));
  if (map == nullptr || map == settings.self || IsThroughLibrary(ObjectName(map))) return _URC_NO_REASON;
  walk->charged = map;
  return _URC_END_OF_STACK;
}

bool CalledFromChosenObject(const void* caller) {
  const link_map* map = ObjectAt(caller);
  if (map == nullptr) return false;
  if (settings.through[0] != '\0' && IsThroughLibrary(ObjectName(map))) {
    StackWalk walk;
    _Unwind_Backtrace(&VisitFrame, &walk);
    map = walk.charged;
    if (map == nullptr) return false;
  }
  return std::strcmp(ObjectName(map), settings.object) == 0;
}

// True when this allocation, made from `caller`, is to fail.
bool ShouldFail(const void* caller) {
  if (!settings.ready || settings.object[0] == '\0' || !CalledFromChosenObject(caller)) {
    return false;
  }
  const unsigned long n = counted.fetch_add(1) + 1;
  const bool fail = settings.failAt != 0 && (n == settings.failAt || (settings.onward && n > settings.failAt));
  if (fail) {
    failed.fetch_add(1);
  }
  return fail;
}

void AppendNumber(char*& at, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
}

__attribute__((constructor)) void ReadSettings() {
  if (const char* from = std::getenv("TOLVERN_FAIL_FROM")) CopyText(settings.object, sizeof settings.object, from);
  if (const char* at = std::getenv("TOLVERN_FAIL_AT")) settings.failAt = std::strtoul(at, nullptr, 10);
  if (const char* onward = std::getenv("TOLVERN_FAIL_ONWARD")) settings.onward = std::strcmp(onward, "1") == 0;
  if (const char* through = std::getenv("TOLVERN_FAIL_THROUGH"); through != nullptr && through[0] != '\0') {
    settings.through[0] = ' ';
    CopyText(settings.through + 1, sizeof settings.through - 2, through);
    std::strcat(settings.through, " ");
  }
  settings.self = ObjectAt(reinterpret_cast<const void*>(&ReadSettings));
  if (const char* report = std::getenv("TOLVERN_FAIL_REPORT")) {
    CopyText(settings.report, sizeof settings.report, report);
  }
  char exe[sizeof settings.programName * 4];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    CopyText(settings.programName, sizeof settings.programName, LastPathPart(exe));
  }
  settings.ready = true;
}

// Written with plain system calls: stdio would allocate, at a time when the
// program may be out of memory on purpose.
__attribute__((destructor)) void WriteReport() {
  if (settings.report[0] == '\0') return;
  char text[96];
  char* at = text;
  std::memcpy(at, "counted ", 8);
  at += 8;
  AppendNumber(at, counted.load());
  std::memcpy(at, " failed ", 8);
  at += 8;
  AppendNumber(at, failed.load());
  *at++ = '\n';
  const int file = open(settings.report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  const ssize_t ignored = write(file, text, static_cast<std::size_t>(at - text));
  static_cast<void>(ignored);
  close(file);
}

__attribute__((noinline)) void* Malloc(std::size_t bytes, const void* caller) {
  if (ShouldFail(caller)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(bytes);
}

__attribute__((noinline)) void* Aligned(std::size_t alignment, std::size_t bytes, const void* caller) {
  if (ShouldFail(caller)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_memalign(alignment, bytes);
}

// A power of two, and a multiple of the size of a pointer: what
// posix_memalign asks of its alignment.
bool PointerMultiple(std::size_t alignment) {
  return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment % sizeof(void*) == 0;
}

}  // namespace

#define CALLER __builtin_return_address(0)

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t bytes) { return Malloc(bytes, CALLER); }

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t bytes) {
  if (ShouldFail(CALLER)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, bytes);
}

// realloc to size 0 frees, and is no allocation.
__attribute__((visibility("default"))) void* realloc(void* block, std::size_t bytes) {
  if (bytes != 0 && ShouldFail(CALLER)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, bytes);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t bytes) {
  return Aligned(alignment, bytes, CALLER);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t bytes) {
  return Aligned(alignment, bytes, CALLER);
}

__attribute__((visibility("default"))) int posix_memalign(void** block, std::size_t alignment, std::size_t bytes) {
  if (!PointerMultiple(alignment)) return EINVAL;
  if (ShouldFail(CALLER)) return ENOMEM;
  void* memory = __libc_memalign(alignment, bytes);
  if (memory == nullptr) return ENOMEM;
  *block = memory;
  return 0;
}

}  // extern "C"

namespace {

__attribute__((noinline)) void* New(std::size_t bytes, const void* caller) {
  void* memory = Malloc(bytes == 0 ? 1 : bytes, caller);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

__attribute__((noinline)) void* NewAligned(std::size_t bytes, std::align_val_t alignment, const void* caller) {
  void* memory = Aligned(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes, caller);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

__attribute__((visibility("default"))) void* operator new(std::size_t bytes) { return New(bytes, CALLER); }
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes) { return New(bytes, CALLER); }
__attribute__((visibility("default"))) void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return Malloc(bytes == 0 ? 1 : bytes, CALLER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return Malloc(bytes == 0 ? 1 : bytes, CALLER);
}
__attribute__((visibility("default"))) void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return NewAligned(bytes, alignment, CALLER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return NewAligned(bytes, alignment, CALLER);
}
__attribute__((visibility("default"))) void* operator new(std::size_t bytes, std::align_val_t alignment,
                                                          const std::nothrow_t&) noexcept {
  return Aligned(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes, CALLER);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes, std::align_val_t alignment,
                                                            const std::nothrow_t&) noexcept {
  return Aligned(static_cast<std::size_t>(alignment), bytes == 0 ? 1 : bytes, CALLER);
}
