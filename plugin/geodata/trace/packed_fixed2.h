// The "%.2f" texts of the values a rebuild writes again and again (the
// coordinates of points, the slopes of edges), each kept in 16 bits from
// load: a value whose text is below 256 in magnitude is its sign and
// hundredths (fixed_format.h), and its text comes out of one table of every
// such text, so that writing it is a load and a store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "geodata/trace/fixed_format.h"

using PackedFixed2 = std::uint16_t;

// The sign in the value (25600 and up for a set sign bit, "-0.00"
// included), the hundredths below it, for every value whose "%.2f" text is
// below 256 in magnitude; kNotPacked for every other value.
inline constexpr std::uint32_t kPackedFixed2Limit = 25600;  // hundredths
inline constexpr PackedFixed2 kNotPacked = 0xFFFF;

// PackFixed2 of a value that the short path leaves to the exact one (near
// a tie of the hundredths, or not below 2^24 in magnitude): its hundredths
// read back from the exact text when its magnitude is below 256.
PackedFixed2 PackFixed2Exact(double value);

inline PackedFixed2 PackFixed2(double value) {
  ShortFixed2 parts;
  if (!ToShortFixed2(value, parts)) {
    return PackFixed2Exact(value);
  }
  if (parts.hundredths >= kPackedFixed2Limit) {
    return kNotPacked;
  }
  return static_cast<PackedFixed2>(parts.negative * kPackedFixed2Limit + parts.hundredths);
}

// The texts of a point's coordinates.
struct PackedPoint {
  PackedFixed2 x;
  PackedFixed2 y;
};

inline bool HasPackedTexts(PackedPoint point) { return point.x != kNotPacked && point.y != kNotPacked; }

// The text of every packed value: its characters ("-255.99" is the
// longest) followed by spaces to 8 bytes, so that one 8-byte store writes
// a text and the space that follows it in a trace line, and the texts'
// lengths beside them, in one object so that both are reached from one
// address.
struct PackedFixed2Table {
  char texts[2 * kPackedFixed2Limit][8];
  std::uint8_t lengths[2 * kPackedFixed2Limit];
};
extern const PackedFixed2Table kPackedFixed2Table;

// The longest text of a packed value, and the bytes WritePackedFixed2
// stores at its place whatever the text's length.
inline constexpr std::size_t kPackedFixed2MaxChars = 7;
inline constexpr std::size_t kPackedFixed2StoredBytes = 8;

// Writes the text of `packed` (not kNotPacked), then spaces, 8 bytes in
// all, at `out` and returns the end of the text. The caller has room for
// the 8 bytes, and writes what follows the text over the spaces it does not
// want.
[[gnu::always_inline]] inline char* WritePackedFixed2(PackedFixed2 packed, char* out) {
  // One 8-byte load and store: a 32-bit build copies 8 bytes of char
  // otherwise as two words, loaded and stored apart.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackedFixed2Table.texts[packed])));
  return out + kPackedFixed2Table.lengths[packed];
}
