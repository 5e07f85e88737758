#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cstdio>

#include "hostile/standard_output.h"

namespace tolvern_host::hostile {

namespace {

std::string Failure(const char* what) { return std::string(what) + " failed, error " + std::to_string(GetLastError()); }

}  // namespace

// The C runtime is shared with the plug-in DLL, so its descriptor 1 is the
// one the plug-in's writes go to.
std::string SetStandardOutput(StandardOutputMode mode, std::size_t& pipeBytes) {
  pipeBytes = 0;
  if (mode == StandardOutputMode::Unchanged) return {};
  std::fflush(stdout);
  if (mode == StandardOutputMode::Closed) {
    const int held = _open("NUL", _O_RDONLY | _O_BINARY);
    if (held < 0) return "cannot open NUL";
    if (_dup2(held, 1) != 0) return "cannot take descriptor 1";
    _close(held);
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    return {};
  }
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!CreatePipe(&reading, &writing, nullptr, 4096)) return Failure("CreatePipe");
  DWORD noWait = PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(writing, &noWait, nullptr, nullptr)) return Failure("SetNamedPipeHandleState");
  static const char kFill[256] = {};
  for (;;) {
    DWORD written = 0;
    if (!WriteFile(writing, kFill, sizeof kFill, &written, nullptr) || written == 0) break;
    pipeBytes += written;
  }
  DWORD wait = PIPE_WAIT;
  if (!SetNamedPipeHandleState(writing, &wait, nullptr, nullptr)) return Failure("SetNamedPipeHandleState");
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writing), _O_BINARY);
  if (descriptor < 0) return "cannot make a descriptor of the pipe";
  if (_dup2(descriptor, 1) != 0) return "cannot take descriptor 1";
  _close(descriptor);
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
  // The reading end stays open and unread for the rest of the process.
  (void)reading;
  return {};
}

}  // namespace tolvern_host::hostile
