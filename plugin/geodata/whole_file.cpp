#include "geodata/whole_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The size the file reports only sizes the first buffer; it is not trusted
// beyond this (a directory may report any size), and the buffer grows as
// the bytes actually arrive.
constexpr std::size_t kLargestFirstBuffer = std::size_t{64} << 20;
constexpr std::size_t kSmallestBuffer = std::size_t{64} << 10;

std::size_t FirstBufferSize(std::FILE* file) {
  std::size_t size = kSmallestBuffer;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long reported = std::ftell(file);
    if (reported > 0 && static_cast<unsigned long>(reported) < kLargestFirstBuffer) {
      // One byte more, so that the read that meets the end fits too.
      const std::size_t wanted = static_cast<std::size_t>(reported) + 1;
      size = wanted > size ? wanted : size;
    }
  }
  std::rewind(file);
  return size;
}

}  // namespace

WholeFile::~WholeFile() { Release(); }

void WholeFile::Release() {
  std::free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

WholeFile::Result WholeFile::Read(const char* path) {
  Release();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return Result::kCannotOpen;
  }
  Result result = Result::kRead;
  capacity_ = FirstBufferSize(file);
  bytes_ = static_cast<char*>(std::malloc(capacity_));
  if (bytes_ == nullptr) {
    result = Result::kCannotRead;
  }
  while (result == Result::kRead) {
    if (size_ == capacity_) {
      if (capacity_ > SIZE_MAX / 2) {
        result = Result::kCannotRead;
        break;
      }
      const std::size_t grown = capacity_ * 2;
      char* larger = static_cast<char*>(std::malloc(grown));
      if (larger == nullptr) {
        result = Result::kCannotRead;
        break;
      }
      std::memcpy(larger, bytes_, size_);
      std::free(bytes_);
      bytes_ = larger;
      capacity_ = grown;
    }
    size_ += std::fread(bytes_ + size_, 1, capacity_ - size_, file);
    if (std::ferror(file) != 0) {
      result = Result::kCannotRead;
    } else if (std::feof(file) != 0) {
      break;
    }
  }
  std::fclose(file);
  if (result != Result::kRead) {
    Release();
  }
  return result;
}
