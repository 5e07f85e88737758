#include "geodata/whole_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kSmallestBuffer = std::size_t{64} << 10;

// The platform's file, opened for reading: a descriptor on POSIX, a handle
// on Windows. Closed at destruction.
class PlatformFile {
 public:
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;
#ifdef _WIN32
  explicit PlatformFile(const char* path)
      : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~PlatformFile() {
    if (IsOpen()) {
      CloseHandle(handle_);
    }
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Pipes, consoles and devices ("NUL", "CON", named pipes) are not disk
  // files; a directory does not open without backup semantics.
  bool IsRegular() const { return GetFileType(handle_) == FILE_TYPE_DISK; }
  bool Size(std::uint64_t& size) const {
    LARGE_INTEGER reported{};
    if (GetFileSizeEx(handle_, &reported) == 0 || reported.QuadPart < 0) {
      return false;
    }
    size = static_cast<std::uint64_t>(reported.QuadPart);
    return true;
  }
  // Bytes read, 0 at the end of the file, negative on an error.
  long long ReadSome(char* into, std::size_t room) const {
    const DWORD asked = room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room);
    DWORD got = 0;
    if (ReadFile(handle_, into, asked, &got, nullptr) == 0) {
      return -1;
    }
    return static_cast<long long>(got);
  }
  void* handle() const { return handle_; }

 private:
  HANDLE handle_;
#else
  // Non-blocking, so that opening a FIFO that no one writes returns at
  // once; the flag changes nothing for a regular file.
  explicit PlatformFile(const char* path) : descriptor_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~PlatformFile() {
    if (IsOpen()) {
      close(descriptor_);
    }
  }
  bool IsOpen() const { return descriptor_ >= 0; }
  bool IsRegular() const {
    struct stat status {};
    return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
  }
  bool Size(std::uint64_t& size) const {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0 || status.st_size < 0) {
      return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
  }
  long long ReadSome(char* into, std::size_t room) const {
    for (;;) {
      const ssize_t got = read(descriptor_, into, room);
      if (got >= 0 || errno != EINTR) {
        return got;
      }
    }
  }
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
#endif
};

// Reads the open file to its end into memory of our own, for a file that
// cannot be mapped or reports no size (as some system files do). The size
// the file reports only sizes the first buffer, which grows as the bytes
// actually arrive.
bool ReadToEnd(const PlatformFile& file, char*& bytes, std::size_t& size) {
  std::size_t capacity = kSmallestBuffer;
  std::uint64_t reported = 0;
  if (file.Size(reported) && reported < SIZE_MAX / 2 && reported + 1 > capacity) {
    // One byte more, so that the read that meets the end fits too.
    capacity = static_cast<std::size_t>(reported) + 1;
  }
  bytes = static_cast<char*>(std::malloc(capacity));
  if (bytes == nullptr) {
    return false;
  }
  for (;;) {
    if (size == capacity) {
      if (capacity > SIZE_MAX / 2) {
        return false;
      }
      char* larger = static_cast<char*>(std::realloc(bytes, capacity * 2));
      if (larger == nullptr) {
        return false;
      }
      bytes = larger;
      capacity *= 2;
    }
    const long long got = file.ReadSome(bytes + size, capacity - size);
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    size += static_cast<std::size_t>(got);
  }
}

}  // namespace

WholeFile::~WholeFile() { Release(); }

void WholeFile::Release() {
  if (mapped_) {
#ifdef _WIN32
    UnmapViewOfFile(bytes_);
    CloseHandle(static_cast<HANDLE>(mapping_));
#else
    munmap(bytes_, size_);
#endif
  } else {
    std::free(bytes_);
  }
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = false;
  mapping_ = nullptr;
}

WholeFile::Result WholeFile::Read(const char* path) {
  Release();
  const PlatformFile file(path);
  if (!file.IsOpen() || !file.IsRegular()) {
    return Result::kCannotOpen;
  }
  std::uint64_t size = 0;
  if (!file.Size(size)) {
    return Result::kCannotRead;
  }
  if (size >= SIZE_MAX / 2) {
    return Result::kCannotRead;  // beyond what the address space holds
  }
  if (size > 0) {
    // A mapping costs no memory of the heap and no copy; the pages are the
    // file's own and are read as the parser reaches them.
#ifdef _WIN32
    HANDLE mapping = CreateFileMappingA(static_cast<HANDLE>(file.handle()), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
      if (view != nullptr) {
        bytes_ = static_cast<char*>(view);
        size_ = static_cast<std::size_t>(size);
        mapped_ = true;
        mapping_ = mapping;
        return Result::kRead;
      }
      CloseHandle(mapping);
    }
#else
    void* view = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (view != MAP_FAILED) {
      bytes_ = static_cast<char*>(view);
      size_ = static_cast<std::size_t>(size);
      mapped_ = true;
      madvise(view, size_, MADV_SEQUENTIAL);
      return Result::kRead;
    }
#endif
  }
  if (!ReadToEnd(file, bytes_, size_)) {
    Release();
    return Result::kCannotRead;
  }
  return Result::kRead;
}
