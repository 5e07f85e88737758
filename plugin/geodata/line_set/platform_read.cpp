/*
 * Makes one read call for the platform, with any failure returned as a negative number.
 */
#include "geodata/line_set/platform_read.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

#ifdef _WIN32

long long ReadPlatformFile(void* handle, char* into, std::size_t room) {
  // A room of 4 GiB, merely cast, would ask for 0 bytes.
  const DWORD asked = room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room);
  DWORD got = 0;
  if (ReadFile(static_cast<HANDLE>(handle), into, asked, &got, nullptr) == 0) {
    return -1;
  }
  return static_cast<long long>(got);
}

#else

long long ReadPlatformFile(int descriptor, char* into, std::size_t room) {
  for (;;) {
    const ssize_t got = read(descriptor, into, room);
    // A read that a signal interrupted is tried again.
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

#endif
