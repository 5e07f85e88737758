// The lines of a line-set file as the loader takes them: each read takes at
// most 511 characters and stops after a line feed, so a longer line arrives
// as several pieces, each taken as a line of its own, and a last line
// without a line feed is a piece like any other.
#pragma once

#include <cstddef>

constexpr std::size_t kLinePieceChars = 511;

// Hands out the pieces of the text [begin, end), which the caller owns and
// keeps alive, and knows how many are left.
class LinePieceReader {
 public:
  LinePieceReader(const char* begin, const char* end);

  // The next piece as [pieceBegin, pieceEnd), line feed included; false at
  // the end of the text.
  bool Next(const char*& pieceBegin, const char*& pieceEnd);

  std::size_t PiecesLeft() const { return piecesLeft_; }

 private:
  const char* position_;
  const char* end_;
  std::size_t piecesLeft_;
};

std::size_t CountLinePieces(const char* begin, const char* end);

// Where the piece that starts at `begin` (before `end`) ends: after its
// line feed, after its 511th character, or at `end`.
const char* LinePieceEnd(const char* begin, const char* end);

// The pieces of [begin, end), but no more than `most`: the walk stops there,
// so a caller that only needs to know whether enough are left pays for no
// more than that.
std::size_t CountLinePiecesUpTo(const char* begin, const char* end, std::size_t most);
