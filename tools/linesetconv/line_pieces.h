// The lines of the converter's input as a reader with a 1024-byte buffer
// meets them: each piece runs up to and including its line feed, and a
// line longer than 1023 bytes arrives as several pieces, each of which the
// converter converts as a line of its own. Faults in the pieces of such a
// line are reported once, for the whole line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linesetconv {

inline constexpr std::size_t kPieceMaxBytes = 1023;

// Length of the piece at the start of `rest` (which is not empty): through
// the first line feed, at most kPieceMaxBytes, at most rest.size().
std::size_t PieceLength(std::string_view rest);

struct Piece {
  std::string_view text;     // the bytes as read, line end included
  std::uint32_t lineNumber;  // 1-based number of the file line it starts in
};

// Walks the pieces of a text held in memory, in file order. Copyable, so
// a caller can remember a place and walk from it again.
class PieceCursor {
 public:
  explicit PieceCursor(std::string_view text) : text_(text) {}

  // The next piece; false at the end of the text.
  bool Next(Piece& piece) {
    if (position_ == text_.size()) {
      return false;
    }
    const std::size_t length = PieceLength(text_.substr(position_));
    piece.text = text_.substr(position_, length);
    piece.lineNumber = lineNumber_;
    position_ += length;
    if (piece.text.back() == '\n') {
      ++lineNumber_;
    }
    return true;
  }

  // Bytes consumed so far.
  std::size_t Position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::uint32_t lineNumber_ = 1;
};

}  // namespace linesetconv
