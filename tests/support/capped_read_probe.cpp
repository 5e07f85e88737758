// The seam of platform_read.h for tests: the system's read, capped on
// request.
#include "capped_read_probe.h"

#include <unistd.h>

#include <cerrno>

#include "geodata/line_set/platform_read.h"

namespace {

std::size_t readCap = 0;
std::size_t reads = 0;

}  // namespace

long long ReadPlatformFile(int descriptor, char* into, std::size_t room) {
  ++reads;
  if (readCap != 0 && room > readCap) {
    room = readCap;
  }
  for (;;) {
    const ssize_t got = read(descriptor, into, room);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

namespace tolvern_test {

void CapLineSetReads(std::size_t bytes) { readCap = bytes; }

std::size_t LineSetReads() { return reads; }

}  // namespace tolvern_test
