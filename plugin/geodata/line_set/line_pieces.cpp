/*
 * Cuts text into line pieces with one shared step, LinePieceEnd, so the counts and the reader
 * agree on each boundary.
 */
#include "geodata/line_set/line_pieces.h"

#include "geodata/line_set/line_piece_cut.h"

const char* LinePieceEnd(const char* p, const char* end) {
  // LinePieceLength needs at least one character, so an empty rest returns `p`.
  return p == end ? p : p + LinePieceLength(p, static_cast<std::size_t>(end - p), kLinePieceChars);
}

std::size_t CountLinePieces(const char* begin, const char* end) {
  std::size_t count = 0;
  // 1200 characters without a line feed count as 3 pieces: 511, 511 and 178.
  for (const char* p = begin; p != end; p = LinePieceEnd(p, end)) {
    ++count;
  }
  return count;
}

std::size_t CountLinePiecesUpTo(const char* begin, const char* end, std::size_t most) {
  std::size_t count = 0;
  for (const char* p = begin; p != end && count < most; p = LinePieceEnd(p, end)) {
    ++count;
  }
  return count;
}

LinePieceReader::LinePieceReader(const char* begin, const char* end)
    : position_(begin), end_(end), piecesLeft_(CountLinePieces(begin, end)) {}

bool LinePieceReader::Next(const char*& pieceBegin, const char*& pieceEnd) {
  if (position_ == end_) {
    return false;
  }
  pieceBegin = position_;
  position_ = LinePieceEnd(position_, end_);
  pieceEnd = position_;
  // Reaches 0 with the last piece, as the constructor counted by the same cuts.
  --piecesLeft_;
  return true;
}
