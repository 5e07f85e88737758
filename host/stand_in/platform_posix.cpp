// The operating-system seam on POSIX systems: dlopen and friends.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"

namespace tolvern_host {

LibraryHandle OpenLibrary(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path.
  std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here with
  // a reason and not at its first call. RTLD_LOCAL keeps its symbols out of the lookup for
  // libraries loaded later.
  void* handle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read once into a variable, because dlerror clears its message when it is called and a second
    // call would return null.
    const char* reason = dlerror();
    error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
  }
  return handle;
}

void* FindSymbol(LibraryHandle library, const char* name, std::string& error) {
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) {
    error = std::string("missing entry point ") + name;
  }
  return address;
}

void CloseLibrary(LibraryHandle library) {
  if (library != nullptr) {
    dlclose(library);
  }
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) {
    return {};
  }
  return buffer;
}

bool ChangeDirectory(const std::string& directory, std::string& error) {
  if (chdir(directory.c_str()) != 0) {
    error = "cannot change to directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  // Where /proc is not available the call fails and the result is empty.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) {
    return {};
  }
  std::string path(buffer, static_cast<std::size_t>(length));
  std::size_t slash = path.rfind('/');
  // Cuts the file name and the slash before it: "/opt/demo/host" gives "/opt/demo".
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

const char* NullDevicePath() { return "/dev/null"; }

const char* PluginFileName() { return "TOLVERN-0.1.1.so"; }

bool RedirectStandardOutput(const std::string& path) {
  // Sends text still in the buffer to the old destination before the stream is switched.
  std::fflush(stdout);
  return std::freopen(path.c_str(), "wb", stdout) != nullptr;
}

}  // namespace tolvern_host
