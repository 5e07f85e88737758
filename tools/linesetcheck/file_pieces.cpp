#include "file_pieces.h"

#include "geodata/line_set/byte_order_mark.h"
#include "geodata/line_set/line_pieces.h"

namespace linesetcheck {

bool FilePieces::Start() {
  if (blocks_.Start() != BlockReader::Result::kRead) {
    return false;
  }
  position_ = blocks_.begin();
  startsWithMark_ = ::StartsWithByteOrderMark(position_, blocks_.end());
  if (startsWithMark_) {
    position_ += kByteOrderMarkBytes;
  }
  Follow();
  return true;
}

void FilePieces::Follow() {
  end_ = blocks_.end();
  // A whole piece lies before end_ from any position below refillAt_: a
  // full buffer holds more than a piece past it.
  refillAt_ = blocks_.AtFileEnd() ? end_ : end_ - kLinePieceChars;
}

bool FilePieces::Next(const char*& begin, const char*& end, bool& endsFile) {
  if (position_ >= refillAt_) {
    position_ = blocks_.Refill(position_);
    Follow();
  }
  if (position_ == end_) {
    return false;
  }
  begin = position_;
  position_ = LinePieceEnd(position_, end_);
  end = position_;
  endsFile = blocks_.AtFileEnd() && position_ == end_;
  return true;
}

}  // namespace linesetcheck
