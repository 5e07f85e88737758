/*
 * Points descriptor 1 at a read-only null device or at a pipe that is already full. The
 * replacement is prepared on its own descriptor and moved into place by dup2, the last step that
 * can fail, so an error leaves standard output where it was.
 */
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostile/standard_output.h"

namespace tolvern_host::hostile {

namespace {

std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool SetBlocking(int descriptor, bool blocking) {
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(descriptor, F_SETFL, flags) == 0;
}

}  // namespace

std::string SetStandardOutput(StandardOutputMode mode, std::size_t& pipeBytes) {
  pipeBytes = 0;
  if (mode == StandardOutputMode::Unchanged) return {};
  std::fflush(stdout);
  if (mode == StandardOutputMode::Closed) {
    const int held = open("/dev/null", O_RDONLY);
    if (held < 0) return Failure("open /dev/null");
    if (dup2(held, STDOUT_FILENO) < 0) return Failure("dup2");
    close(held);
    return {};
  }
  int ends[2];
  if (pipe(ends) != 0) return Failure("pipe");
  // Without blocking, the write that finds the pipe full returns an error and ends the loop
  // instead of hanging here.
  if (!SetBlocking(ends[1], false)) return Failure("fcntl");
  static const char kFill[4096] = {};
  for (;;) {
    const ssize_t written = write(ends[1], kFill, sizeof kFill);
    if (written > 0) {
      pipeBytes += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    break;
  }
  // A pipe buffer smaller than one block takes part of it: fill to the byte.
  while (write(ends[1], kFill, 1) == 1) ++pipeBytes;
  // The non-blocking flag belongs to the open pipe end and is shared by the dup2 copy; left set,
  // writes to standard output would fail with EAGAIN instead of blocking.
  if (!SetBlocking(ends[1], true)) return Failure("fcntl");
  if (dup2(ends[1], STDOUT_FILENO) < 0) return Failure("dup2");
  close(ends[1]);
  // ends[0] stays open and unread for the rest of the process.
  return {};
}

}  // namespace tolvern_host::hostile
