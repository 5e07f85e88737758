// A file opened for reading through the platform's own calls: a descriptor
// on POSIX, a handle on Windows. The readers of line-set files take their
// bytes through it with plain reads, never a mapping, so that a file that
// another process truncates while it is read ends the text early instead
// of faulting on a page that no longer exists.
#pragma once

#include <cstddef>
#include <cstdint>

class PlatformFile {
 public:
  // Opens `path` without waiting: a FIFO without writer would otherwise
  // block the open.
  explicit PlatformFile(const char* path);
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;
  ~PlatformFile();

  bool IsOpen() const;
  // A FIFO, a device, a socket or a directory is not regular and is never
  // read.
  bool IsRegular() const;
  // The size the file reports now; false when it reports none.
  bool Size(std::uint64_t& size) const;
  // Bytes read into `into` (at most `room`), 0 at the end of the file,
  // negative on an error; a read may return fewer bytes than asked for
  // anywhere in the file (platform_read.h).
  long long ReadSome(char* into, std::size_t room) const;

 private:
#ifdef _WIN32
  void* handle_;
#else
  int descriptor_;
#endif
};
