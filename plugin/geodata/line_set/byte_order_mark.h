// Editors that save "UTF-8 with BOM" put the mark EF BB BF before the first
// line. A line-set file's text starts after it, so such a file reads as the
// same file without the mark; a mark anywhere else is text like any other.
#pragma once

#include <cstddef>

constexpr std::size_t kByteOrderMarkBytes = 3;

// True when [begin, end) starts with the UTF-8 byte-order mark.
inline bool StartsWithByteOrderMark(const char* begin, const char* end) {
  return end - begin >= static_cast<std::ptrdiff_t>(kByteOrderMarkBytes) && begin[0] == '\xEF' && begin[1] == '\xBB' &&
         begin[2] == '\xBF';
}
