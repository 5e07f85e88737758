#include "geodata/line_set/line_pieces.h"

#include <cstring>

const char* LinePieceEnd(const char* p, const char* end) {
  const std::size_t left = static_cast<std::size_t>(end - p);
  const std::size_t window = left < kLinePieceChars ? left : kLinePieceChars;
  const void* lineFeed = std::memchr(p, '\n', window);
  return lineFeed != nullptr ? static_cast<const char*>(lineFeed) + 1 : p + window;
}

std::size_t CountLinePieces(const char* begin, const char* end) {
  std::size_t count = 0;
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
  --piecesLeft_;
  return true;
}
