/*
 * Builds at compile time the table of every packed value's text, and packs the values the short
 * path leaves undecided by reading their hundredths back from the exact text. Both sides share one
 * encoding: the hundredths, plus kPackedFixed2Limit when the sign is set.
 */
#include "geodata/trace/packed_fixed2.h"

#include <array>
#include <bit>
#include <cstddef>

namespace {

constexpr PackedFixed2Table MakeTable() {
  PackedFixed2Table table{};
  for (std::uint32_t packed = 0; packed < 2 * kPackedFixed2Limit; ++packed) {
    // Entry 26834 is 25600 + 1234, so its text is "-12.34" and its length 6.
    const bool negative = packed >= kPackedFixed2Limit;
    const std::uint32_t hundredths = packed % kPackedFixed2Limit;
    char* const bytes = table.texts[packed];
    std::uint32_t at = 0;
    if (negative) {
      bytes[at++] = '-';
    }
    const std::uint32_t whole = hundredths / 100;
    if (whole >= 100) {
      bytes[at++] = static_cast<char>('0' + whole / 100);
    }
    if (whole >= 10) {
      bytes[at++] = static_cast<char>('0' + whole / 10 % 10);
    }
    bytes[at++] = static_cast<char>('0' + whole % 10);
    bytes[at++] = '.';
    bytes[at++] = static_cast<char>('0' + hundredths / 10 % 10);
    bytes[at++] = static_cast<char>('0' + hundredths % 10);
    table.lengths[packed] = static_cast<std::uint8_t>(at);
    while (at < sizeof table.texts[packed]) {
      bytes[at++] = ' ';
    }
  }
  return table;
}

}  // namespace

// Made by the compiler: the table is part of the library's constant data.
constexpr PackedFixed2Table kPackedFixed2Table = MakeTable();

PackedFixed2 PackFixed2Exact(double value) {
  // Magnitudes below 256 only, decided from the bits: NaNs and infinities
  // have the largest exponent.
  constexpr std::uint32_t kBiasedOne = 1023;
  const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32);
  // A biased exponent of 1023 + 8 means a magnitude of at least 256; returning here also keeps the
  // texts of NaNs and infinities out of the digit loop below.
  if (((high >> 20) & 0x7FF) >= kBiasedOne + 8) {
    return kNotPacked;
  }
  char text[kFixed2MaxChars];
  const std::size_t length = FormatFixed2Exact(value, text);
  // "-ddd.dd": the sign, then every digit but the point's.
  std::uint32_t hundredths = 0;
  for (std::size_t at = text[0] == '-' ? 1 : 0; at < length; ++at) {
    if (text[at] != '.') {
      hundredths = hundredths * 10 + static_cast<std::uint32_t>(text[at] - '0');
    }
  }
  // Rounding can still reach the limit: 255.996 gives "256.00", so 25600 hundredths, which
  // unsigned would be the code of "-0.00".
  if (hundredths >= kPackedFixed2Limit) {
    return kNotPacked;
  }
  return static_cast<PackedFixed2>((high >> 31) * kPackedFixed2Limit + hundredths);
}
