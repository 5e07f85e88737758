// A double with two decimals, character for character as the C library's
// "%.2f" formats it in the C locale: the exact binary value rounded to
// nearest with ties to even, "-" for every value with the sign bit set
// ("-0.00"), "inf" and "nan" with their signs, and every integer digit of
// large values. Independent of the process locale.
//
// The common values of the map (magnitudes below 2^24 that are not near a
// tie of the hundredths) take a short path in 32-bit integers, one
// multiplication and one addition, inline so that a trace line of five
// values is formatted in one function; the rest go to an exact path in
// integers. The short path's form of a value (ShortFixed2) is also what the
// trace keeps of a value it writes again, and what the packed texts of
// packed_fixed2.h are made from.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Sign, the 309 integer digits of the largest double, point, two decimals.
constexpr std::size_t kFixed2MaxChars = 1 + 309 + 1 + 2;

// A value the short path takes, as its sign and its hundredths rounded to
// nearest: all its text depends on.
struct ShortFixed2 {
  std::uint32_t negative;  // 1 when the sign bit is set
  std::uint32_t hundredths;
};

// Every value: infinities, NaNs, magnitudes of 2^24 and more, and values
// near a tie. Writes the text to `out` (room for kFixed2MaxChars) and
// returns its length.
std::size_t FormatFixed2Exact(double value, char* out);

namespace fixed_format_detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The text of each whole number below 1000 followed by the point: the
// bytes in the first four and their count in the fifth, so that one word
// written and one add place it without a branch on its length.
struct WholeWithPoint {
  char bytes[4];
  std::uint8_t length;
};
inline constexpr std::array<WholeWithPoint, 1000> kWholesWithPoint = [] {
  std::array<WholeWithPoint, 1000> table{};
  for (std::uint32_t n = 0; n < 1000; ++n) {
    WholeWithPoint& text = table[n];
    const std::uint32_t digits = n < 10 ? 1 : n < 100 ? 2 : 3;
    std::uint32_t rest = n;
    for (std::uint32_t k = digits; k-- > 0;) {
      text.bytes[k] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    text.bytes[digits] = '.';
    text.length = static_cast<std::uint8_t>(digits + 1);
  }
  return table;
}();

// The digits of a whole part of 1000 or more and below 2^31, then the point.
char* WriteLargeWholeWithPoint(std::uint32_t whole, char* out);

}  // namespace fixed_format_detail

// The short path takes magnitudes below 2^24, whose hundredths stay below
// 2^31. For them the hundredths plus one half, as the double arithmetic
// gives them (a product and a sum, each off by at most half a unit in the
// last place of a number below 2^31, 2^-23), lie within 2^-22 of the exact
// value; a result that close to a whole number may be a tie, or round the
// other way, and goes to the exact path. This margin is far wider than
// 2^-22 and still sends only about one value in 2^19 there.
inline constexpr double kTieMargin = 0x1p-20;

// Magnitudes below 2^24 that are not near a tie of the hundredths: the
// hundredths rounded to nearest come from one multiplication and one
// addition. False for every other value, which the exact path formats.
[[gnu::always_inline]] inline bool ToShortFixed2(double value, ShortFixed2& out) {
  const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32);
  // The exponent decides from the bits alone, so that a NaN meets no
  // floating-point comparison (which could raise the invalid operation).
  constexpr std::uint32_t kBiasedOne = 1023;
  if (((high >> 20) & 0x7FF) >= kBiasedOne + 24) {
    return false;
  }
  // fabs clears the sign in a register; rebuilding the double from its
  // bits would store it in halves and load it whole, which stalls. The
  // rounding is taken from the sum without a branch: whether a value rounds
  // up or down is a coin toss from one value to the next, and a branch on
  // it would be mispredicted every other time.
  const double shifted = std::fabs(value) * 100.0 + 0.5;
  const auto hundredths = static_cast<std::int32_t>(shifted);
  // The part of the sum past its whole number, exact: at or near 0 (or
  // near 1) the exact path decides.
  const double past = shifted - static_cast<double>(hundredths);
  if (!(std::fabs(past - 0.5) < 0.5 - kTieMargin)) {
    return false;
  }
  out.negative = high >> 31;
  out.hundredths = static_cast<std::uint32_t>(hundredths);
  return true;
}

// The text of a short-path value, from 32-bit integers; returns its end.
[[gnu::always_inline]] inline char* WriteShortFixed2(ShortFixed2 value, char* out) {
  using fixed_format_detail::kDigitPairs;
  const std::uint32_t whole = value.hundredths / 100;
  const std::uint32_t cents = value.hundredths - whole * 100;
  char* p = out;
  *p = '-';
  p += value.negative;
  if (whole < 1000) {
    const fixed_format_detail::WholeWithPoint& text = fixed_format_detail::kWholesWithPoint[whole];
    std::memcpy(p, text.bytes, 4);
    p += text.length;
  } else {
    p = fixed_format_detail::WriteLargeWholeWithPoint(whole, p);
  }
  std::memcpy(p, &kDigitPairs[2 * cents], 2);
  return p + 2;
}

// Writes the text to `out` (room for kFixed2MaxChars, no terminator
// written) and returns its length.
[[gnu::always_inline]] inline std::size_t FormatFixed2(double value, char* out) {
  ShortFixed2 parts;
  if (ToShortFixed2(value, parts)) {
    return static_cast<std::size_t>(WriteShortFixed2(parts, out) - out);
  }
  return FormatFixed2Exact(value, out);
}
