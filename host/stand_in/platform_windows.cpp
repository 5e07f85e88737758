// The operating-system seam on Windows: LoadLibrary and friends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform.h"

namespace tolvern_host {

namespace {
// Turns the calling thread's last error into text. It has to be called right after the failed
// call, since later system calls may overwrite the code.
std::string LastErrorText() {
  DWORD code = GetLastError();
  char* text = nullptr;
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length != 0 && text != nullptr ? std::string(text, length) : std::string("error ") + std::to_string(code);
  if (text != nullptr) {
    LocalFree(text);
  }
  // System messages usually end in a line break, which would split the one-line errors built from
  // them.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}
}  // namespace

LibraryHandle OpenLibrary(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    error = "cannot load " + path + ": " + LastErrorText();
  }
  // The module handle travels as an opaque pointer; FindSymbol and CloseLibrary cast it back.
  return reinterpret_cast<LibraryHandle>(module);
}

void* FindSymbol(LibraryHandle library, const char* name, std::string& error) {
  FARPROC address = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (address == nullptr) {
    error = std::string("missing entry point ") + name;
    return nullptr;
  }
  return reinterpret_cast<void*>(address);
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) {
    FreeLibrary(reinterpret_cast<HMODULE>(library));
  }
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
  // 0 means failure. If the buffer is too small, the return value is the size needed, so a length
  // of MAX_PATH or more means that no usable path was written.
  if (length == 0 || length >= MAX_PATH) {
    return {};
  }
  return std::string(buffer, length);
}

bool ChangeDirectory(const std::string& directory, std::string& error) {
  if (SetCurrentDirectoryA(directory.c_str()) == 0) {
    error = "cannot change to directory " + directory + ": " + LastErrorText();
    return false;
  }
  return true;
}

std::string ExecutableDirectory() {
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A path that does not fit is cut off and the buffer size returned, so this test also rejects a
  // truncated name.
  if (length == 0 || length >= MAX_PATH) {
    return {};
  }
  std::string path(buffer, length);
  // Accepts either separator, whichever comes last: "C:\demo\host.exe" gives "C:\demo".
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

const char* NullDevicePath() { return "NUL"; }

const char* PluginFileName() { return "TOLVERN-0.1.1.dll"; }

bool RedirectStandardOutput(const std::string& path) {
  std::fflush(stdout);
  if (std::freopen(path.c_str(), "wb", stdout) == nullptr) {
    return false;
  }
  // The C runtime is shared with the plug-in DLL, so its writes to stdout
  // land here too; binary mode keeps "\n" from becoming "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  return true;
}

}  // namespace tolvern_host
