// The converter's input, read through one buffer of fixed size, so that
// memory does not grow with the file. Every piece (see line_pieces.h) that
// starts before SafeEnd() lies wholly in the buffer. The byte at End() is a
// NUL, and kPlainPointOverreadBytes beyond it may be read, as the quick
// path of point lines needs (see plain_point.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "line_pieces.h"
#include "plain_point.h"

namespace linesetconv {

class InputBlocks {
 public:
  explicit InputBlocks(std::FILE* file) : file_(file) {}

  // False when there is no memory for the buffer.
  bool Allocate();

  // Reads no more than `bytes` bytes of the file; GrewBeyondLimit then
  // tells whether the file holds more.
  void LimitTo(std::uint64_t bytes) {
    limit_ = bytes;
    limited_ = true;
  }
  bool GrewBeyondLimit() const { return grewBeyondLimit_; }
  std::uint64_t BytesRead() const { return bytesRead_; }

  // Moves the unread bytes to the front and reads more, until more than
  // kPieceMaxBytes bytes are unread or the file has ended. False on a read
  // error (errno says which).
  bool Fill();

  const char* Position() const { return position_; }
  const char* End() const { return end_; }
  bool AtFileEnd() const { return atFileEnd_; }
  // Pieces that start before this point end within the buffer.
  const char* SafeEnd() const { return atFileEnd_ ? end_ : end_ - kPieceMaxBytes; }
  void Consume(const char* to) { position_ = to; }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  static constexpr std::size_t kSlackBytes = 1 + kPlainPointOverreadBytes;

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  bool atFileEnd_ = false;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t limit_ = 0;
  bool limited_ = false;
  bool grewBeyondLimit_ = false;
};

}  // namespace linesetconv
