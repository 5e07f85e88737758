/*
 * Finds where the next piece ends with one bounded search: 2000 bytes without a line feed give
 * 1023, then 977.
 */
#include "line_pieces.h"

#include <cstring>

namespace linesetconv {

std::size_t PieceLength(std::string_view rest) {
  const std::size_t window = rest.size() < kPieceMaxBytes ? rest.size() : kPieceMaxBytes;
  const void* lineFeed = std::memchr(rest.data(), '\n', window);
  if (lineFeed == nullptr) {
    return window;
  }
  return static_cast<std::size_t>(static_cast<const char*>(lineFeed) - rest.data()) + 1;
}

}  // namespace linesetconv
