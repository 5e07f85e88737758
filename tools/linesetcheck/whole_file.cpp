#include "whole_file.h"

#include <cstdint>
#include <cstdlib>

#include "geodata/line_set/platform_file.h"

namespace {

constexpr std::size_t kSmallestBuffer = std::size_t{64} << 10;

// Reads the open file to its end. The size the file reports only sizes the
// first buffer, which grows as the bytes actually arrive: a file that
// shrinks or grows while it is read gives what the reads returned.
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
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}

WholeFile::Result WholeFile::Read(const char* path) {
  Release();
  const PlatformFile file(path);
  if (!file.IsOpen() || !file.IsRegular()) {
    return Result::kCannotOpen;
  }
  if (!ReadToEnd(file, bytes_, size_)) {
    Release();
    return Result::kCannotRead;
  }
  return Result::kRead;
}
