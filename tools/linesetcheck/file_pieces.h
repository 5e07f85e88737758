// The line pieces of a line-set file read in blocks, as the loader reads
// them (block_reader.h, line_pieces.h): one buffer that each block reuses,
// so that a file of any size is walked holding only the buffer. A UTF-8
// byte-order mark at the start is passed over, as the loader passes it.
#pragma once

#include <cstdint>

#include "geodata/line_set/block_reader.h"

namespace linesetcheck {

class FilePieces {
 public:
  explicit FilePieces(const char* path) : blocks_(path) {}

  // False when the file cannot be opened or its first block read.
  bool Start();

  // The next piece, valid until the next call; `endsFile` is set when it
  // is the last of the file. False at the end of the text, or after a read
  // error (Failed()).
  bool Next(const char*& begin, const char*& end, bool& endsFile);

  bool StartsWithByteOrderMark() const { return startsWithMark_; }
  bool Failed() const { return blocks_.Failed(); }
  // The bytes read so far, the mark included.
  std::uint64_t BytesRead() const { return blocks_.BytesRead(); }

 private:
  void Follow();

  BlockReader blocks_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  const char* refillAt_ = nullptr;
  bool startsWithMark_ = false;
};

}  // namespace linesetcheck
