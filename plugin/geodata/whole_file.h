// Reads a file into memory in one go, which lets the loader parse with a
// plain cursor and know how much text is left.
#pragma once

#include <cstddef>

// The bytes of a file, owned; empty after a failed read.
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  enum class Result { kRead, kCannotOpen, kCannotRead };

  // Reads the file at `path` in binary mode, so that a carriage return
  // reaches the parser on every platform. kCannotRead covers read errors
  // (a directory in place of the file) and a lack of memory.
  Result Read(const char* path);

  const char* begin() const { return bytes_; }
  const char* end() const { return bytes_ + size_; }

 private:
  void Release();

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
