// A file's text read in blocks through one buffer that each block reuses,
// so that a reader of any file size holds only the buffer, and a file that
// another process truncates or rewrites while it is read gives the bytes
// the reads returned (its old text, its new text, or a text cut short) and
// never a fault.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/line_set/platform_file.h"

class BlockReader {
 public:
  static constexpr std::size_t kDefaultBlockBytes = std::size_t{128} << 10;

  // `blockBytes` is the buffer's size; a caller that must see `ahead` bytes
  // at once past any position (a whole line piece) asks for at least twice
  // that.
  explicit BlockReader(const char* path, std::size_t blockBytes = kDefaultBlockBytes);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  ~BlockReader();

  enum class Result { kRead, kCannotOpen, kCannotRead };

  // Takes the file only when it is a regular file (a FIFO, a device, a
  // socket or a directory is kCannotOpen and is never read) and reads the
  // first block. kCannotRead covers a read error and a lack of memory for
  // the buffer.
  Result Start();

  // The text read and not yet taken runs from the position the caller holds
  // to end().
  const char* begin() const { return buffer_; }
  const char* end() const { return end_; }

  // Moves the text from `from` (between begin() and end()) to the start of
  // the buffer and reads after it until the buffer is full or the file
  // ends. Returns where that text now starts; pointers into the buffer
  // taken before are void. After the end of the file or a read error,
  // nothing more is read.
  const char* Refill(const char* from);

  // The last read met the end of the file (or failed): end() is the end of
  // the text.
  bool AtFileEnd() const { return atFileEnd_; }
  bool Failed() const { return failed_; }

  // Bytes the file reported at the start less those before `from`: a guide
  // for sizing what the rest of the text fills, never a limit (the file may
  // have changed since).
  std::uint64_t ReportedBytesAfter(const char* from) const;

  // The size the file reported at the start, and the bytes read from it.
  std::uint64_t ReportedSize() const { return reportedSize_; }
  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  void ReadUntilFull();

  PlatformFile file_;
  std::size_t blockBytes_;
  char* buffer_ = nullptr;
  char* end_ = nullptr;
  std::uint64_t reportedSize_ = 0;
  std::uint64_t bytesRead_ = 0;  // in all reads; the buffer holds the last end_ - buffer_ of them
  bool atFileEnd_ = false;
  bool failed_ = false;
};
