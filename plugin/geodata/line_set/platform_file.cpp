/*
 * Opens a file for reading in the constructor and closes it in the destructor, with one set of
 * definitions for Windows and one for POSIX. A failed open throws nothing and leaves the
 * platform's invalid value in the object, so IsOpen comes before the other calls. ReadSome leaves
 * the reading itself to ReadPlatformFile.
 */
#include "geodata/line_set/platform_file.h"

#include "geodata/line_set/platform_read.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Full sharing lets other processes write, rename or delete the file while it is open here.
PlatformFile::PlatformFile(const char* path)
    : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

PlatformFile::~PlatformFile() {
  if (IsOpen()) {
    CloseHandle(static_cast<HANDLE>(handle_));
  }
}

// CreateFileA reports failure with this value, not with null.
bool PlatformFile::IsOpen() const { return static_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

// Pipes, consoles and devices ("NUL", "CON", named pipes) are not disk
// files; a directory does not open without backup semantics.
bool PlatformFile::IsRegular() const { return GetFileType(static_cast<HANDLE>(handle_)) == FILE_TYPE_DISK; }

bool PlatformFile::Size(std::uint64_t& size) const {
  LARGE_INTEGER reported{};
  if (GetFileSizeEx(static_cast<HANDLE>(handle_), &reported) == 0 || reported.QuadPart < 0) {
    return false;
  }
  size = static_cast<std::uint64_t>(reported.QuadPart);
  return true;
}

long long PlatformFile::ReadSome(char* into, std::size_t room) const { return ReadPlatformFile(handle_, into, room); }

#else

// O_NONBLOCK changes nothing for a regular file.
PlatformFile::PlatformFile(const char* path) : descriptor_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

PlatformFile::~PlatformFile() {
  if (IsOpen()) {
    close(descriptor_);
  }
}

bool PlatformFile::IsOpen() const { return descriptor_ >= 0; }

bool PlatformFile::IsRegular() const {
  struct stat status {};
  // fstat asks about the open descriptor, not the path, so the answer holds even when the path is
  // replaced meanwhile.
  return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
}

bool PlatformFile::Size(std::uint64_t& size) const {
  struct stat status {};
  // A negative size would turn huge in the unsigned cast; on failure `size` keeps its old value.
  if (fstat(descriptor_, &status) != 0 || status.st_size < 0) {
    return false;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

long long PlatformFile::ReadSome(char* into, std::size_t room) const {
  return ReadPlatformFile(descriptor_, into, room);
}

#endif
