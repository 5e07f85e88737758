// The operating-system seam of the host stand-in: loading a shared library,
// the working directory and the executable's folder. One implementation per
// platform (platform_posix.cpp, platform_windows.cpp), chosen by CMake.
#pragma once

#include <string>

namespace tolvern_host {

// An opaque handle of a loaded library; null when nothing is loaded.
using LibraryHandle = void*;

// Loads the library at path. On failure returns null and sets error to a
// message that names the path and the loader's reason.
LibraryHandle OpenLibrary(const std::string& path, std::string& error);

// The address of the exported symbol name, or null (error then names it).
void* FindSymbol(LibraryHandle library, const char* name, std::string& error);

// Unloads the library; the handle must not be used afterwards.
void CloseLibrary(LibraryHandle library);

// The process's current directory, or an empty string if it cannot be read.
std::string CurrentDirectory();

// Changes the process's current directory; false (error set) on failure.
bool ChangeDirectory(const std::string& directory, std::string& error);

// The folder that holds the running executable, or an empty string.
std::string ExecutableDirectory();

// The name of the platform's null device ("/dev/null" or "NUL").
const char* NullDevicePath();

// The plug-in's file name on this platform ("TOLVERN-0.1.1.so" or ".dll").
const char* PluginFileName();

// Sends the process's standard output to the file at path, written
// byte for byte (no line-end translation), so the plug-in's trace lines
// are the same on every platform; false when it cannot be opened.
bool RedirectStandardOutput(const std::string& path);

}  // namespace tolvern_host
