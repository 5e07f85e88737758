// The bytes of a line-set file in memory of our own, for a reader that
// wants the whole text at once (the checker looks ahead across it). The
// bytes are read, never mapped: another process that truncates the file
// meanwhile leaves a shorter text, not a page that faults.
#pragma once

#include <cstddef>

// The bytes of a regular file, owned; empty after a failed read.
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  enum class Result { kRead, kCannotOpen, kCannotRead };

  // Opens `path` without waiting (a FIFO without writer would otherwise
  // block the open) and takes it only when it is a regular file: a FIFO, a
  // device, a socket or a directory is kCannotOpen and is never read. The
  // bytes are taken as they are, so that a carriage return reaches the
  // parser on every platform. kCannotRead covers read errors and a lack of
  // memory or address space.
  Result Read(const char* path);

  const char* begin() const { return bytes_; }
  const char* end() const { return bytes_ + size_; }

 private:
  void Release();

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
};
