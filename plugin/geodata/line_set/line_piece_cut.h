// Where a text line is cut when it is read through a fixed buffer, as
// fgets reads: a piece runs through its line feed, or stops after `most`
// characters (one less than the buffer), or at the end of the text. The
// loader reads 511 at a time (line_pieces.h), the converter 1023; both cut
// here. Header only, so that the converter shares it without linking
// anything of the plug-in.
#pragma once

#include <cstddef>
#include <cstring>

// The length of the piece that starts at `begin`, with `left` characters
// of text from there (above 0).
inline std::size_t LinePieceLength(const char* begin, std::size_t left, std::size_t most) {
  const std::size_t window = left < most ? left : most;
  const void* lineFeed = std::memchr(begin, '\n', window);
  return lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - begin) + 1 : window;
}
