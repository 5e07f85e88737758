/*
 * Keeps a sliding window over the file in one buffer: the caller consumes pieces up to SafeEnd(),
 * then Fill() carries the unread tail to the front and tops it up. Allocate() must succeed before
 * the first Fill().
 */
#include "input_blocks.h"

#include <cstring>
#include <new>

namespace linesetconv {

bool InputBlocks::Allocate() {
  // Zeros: the slack is read, never filled.
  buffer_.reset(new (std::nothrow) char[kBufferBytes + kSlackBytes]());
  position_ = end_ = buffer_.get();
  return buffer_ != nullptr;
}

bool InputBlocks::Fill() {
  char* const start = buffer_.get();
  const auto unread = static_cast<std::size_t>(end_ - position_);
  std::memmove(start, position_, unread);
  position_ = start;
  end_ = start + unread;
  // More than one full piece must be unread, or SafeEnd() would not lie beyond Position() and the
  // caller could not advance.
  while (!atFileEnd_ && static_cast<std::size_t>(end_ - position_) <= kPieceMaxBytes) {
    std::size_t room = kBufferBytes - static_cast<std::size_t>(end_ - start);
    if (limited_ && limit_ - bytesRead_ < room) {
      room = static_cast<std::size_t>(limit_ - bytesRead_);
      // The limit is used up, so one further byte is tried to learn whether the file goes on.
      if (room == 0) {
        grewBeyondLimit_ = std::fgetc(file_) != EOF;
        atFileEnd_ = true;
        break;
      }
    }
    const std::size_t got = std::fread(start + (end_ - start), 1, room, file_);
    end_ += got;
    bytesRead_ += got;
    if (got == 0) {
      if (std::ferror(file_) != 0) {
        return false;
      }
      atFileEnd_ = true;
    }
  }
  start[end_ - start] = '\0';
  return true;
}

}  // namespace linesetconv
