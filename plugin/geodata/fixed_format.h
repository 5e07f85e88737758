// A double with two decimals, character for character as the C library's
// "%.2f" formats it in the C locale: the exact binary value rounded to
// nearest with ties to even, "-" for every value with the sign bit set
// ("-0.00"), "inf" and "nan" with their signs, and every integer digit of
// large values. Independent of the process locale.
//
// The common values of the map (magnitudes below 2^31 that are not near a
// tie of the hundredths) take a short path in 32-bit integers and one
// multiplication, inline so that a trace line of five values is formatted
// in one function; the rest go to an exact path in integers.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Sign, the 309 integer digits of the largest double, point, two decimals.
constexpr std::size_t kFixed2MaxChars = 1 + 309 + 1 + 2;

namespace fixed_format_detail {

// Whether the formatter tests for a value at or near a tie of the
// hundredths, which it settles exactly (halves to even). Only kKept is
// "%.2f"; kRemoved rounds every half up and takes the double product's
// word near a tie, a broken formatter that the exactness tests must tell
// apart from printf.
enum class TieTest { kKept, kRemoved };

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Every value: infinities, NaNs, magnitudes of 2^31 and more, and values
// near a tie.
template <TieTest kTieTest>
std::size_t FormatFixed2Exact(double value, char* out);

// The text of each whole number below 1000: its digits in the first bytes
// and their count in the last, so that one word written and one add place
// it without a branch on its length.
struct SmallWholeText {
  char bytes[4];
};
inline constexpr std::array<SmallWholeText, 1000> kSmallWholes = [] {
  std::array<SmallWholeText, 1000> table{};
  for (std::uint32_t n = 0; n < 1000; ++n) {
    SmallWholeText& text = table[n];
    const std::uint32_t length = n < 10 ? 1 : n < 100 ? 2 : 3;
    std::uint32_t rest = n;
    for (std::uint32_t k = length; k-- > 0;) {
      text.bytes[k] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    text.bytes[3] = static_cast<char>(length);
  }
  return table;
}();

// Digits of a whole part below 2^31, in 32-bit arithmetic. Writes up to
// four bytes for a number below 1000, of which those past its digits are
// written over by what follows.
[[gnu::always_inline]] inline char* WriteWhole(std::uint32_t whole, char* out) {
  if (whole < 1000) {
    const SmallWholeText& text = kSmallWholes[whole];
    std::memcpy(out, text.bytes, 4);
    return out + text.bytes[3];
  }
  char digits[10];
  char* first = digits + sizeof digits;
  while (whole >= 100) {
    const std::uint32_t rest = whole / 100;
    first -= 2;
    std::memcpy(first, &kDigitPairs[2 * (whole - rest * 100)], 2);
    whole = rest;
  }
  if (whole >= 10) {
    first -= 2;
    std::memcpy(first, &kDigitPairs[2 * whole], 2);
  } else {
    *--first = static_cast<char>('0' + whole);
  }
  const auto length = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, length);
  return out + length;
}

// How far the hundredths plus one half, as the double arithmetic gives
// them, may lie from a whole number and still be a tie or on the other side
// of it. The product of a fraction below 1 and 100, and that product plus
// one half, are each off by at most half a unit in the last place of a
// number below 128, 2^-47; this margin is far wider.
inline constexpr double kTieMargin = 0x1p-30;

// Magnitudes below 2^31 with a fraction that is not near a tie of the
// hundredths: the whole part and the fraction split exactly, the hundredths
// of the fraction come from one multiplication, and the text from 32-bit
// integers. Other values go to the exact path.
template <TieTest kTieTest>
[[gnu::always_inline]] inline std::size_t FormatFixed2With(double value, char* out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto high = static_cast<std::uint32_t>(bits >> 32);
  const std::uint32_t biased = (high >> 20) & 0x7FF;
  // The exponent decides from the bits alone, so that a NaN meets no
  // floating-point comparison (which could raise the invalid operation).
  constexpr std::uint32_t kBiasedOne = 1023;
  if (biased >= kBiasedOne + 31) {
    return FormatFixed2Exact<kTieTest>(value, out);
  }
  char* p = out;
  *p = '-';
  p += high >> 31;
  if (biased < kBiasedOne - 10) {
    // Below 2^-10, far under 0.005.
    std::memcpy(p, "0.00", 4);
    return static_cast<std::size_t>(p + 4 - out);
  }
  // fabs clears the sign in a register; rebuilding the double from its
  // bits would store it in halves and load it whole, which stalls.
  const double magnitude = std::fabs(value);
  const auto truncated = static_cast<std::int32_t>(magnitude);
  const double fraction = magnitude - static_cast<double>(truncated);  // exact
  // The hundredths rounded to nearest are the whole part of this sum: both
  // the product and the addition of one half are within 2^-47 of the exact
  // values, so the sum lies within 2^-46 of fraction x 100 + 0.5, and only
  // a sum that close to a whole number (a tie, or nearly) could round the
  // other way. The rounding is taken from the sum without a branch: whether
  // the fraction rounds up or down is a coin toss from value to value, and
  // a branch on it would be mispredicted every other time.
  const double shifted = fraction * 100.0 + 0.5;
  const auto cents = static_cast<std::int32_t>(shifted);
  auto whole = static_cast<std::uint32_t>(truncated);
  auto rounded = static_cast<std::uint32_t>(cents);
  if constexpr (kTieTest == TieTest::kKept) {
    // The part of the sum past its whole number, exact: at or near 0 (or
    // near 1) the exact path decides.
    const double past = shifted - static_cast<double>(cents);
    if (!(std::fabs(past - 0.5) < 0.5 - kTieMargin)) {
      return FormatFixed2Exact<kTieTest>(value, out);
    }
  }
  if (rounded >= 100) {  // .995 and above round up to the next whole number
    rounded -= 100;
    ++whole;
  }
  p = WriteWhole(whole, p);
  *p = '.';
  std::memcpy(p + 1, &kDigitPairs[2 * rounded], 2);
  return static_cast<std::size_t>(p + 3 - out);
}

}  // namespace fixed_format_detail

// Writes the text to `out` (room for kFixed2MaxChars, no terminator
// written) and returns its length.
[[gnu::always_inline]] inline std::size_t FormatFixed2(double value, char* out) {
  return fixed_format_detail::FormatFixed2With<fixed_format_detail::TieTest::kKept>(value, out);
}
