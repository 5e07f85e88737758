// The converter's quick path for the usual point line: "x;y" and its line
// end, each number a plain decimal of at most nine integer digits and six
// decimals. Such a number's "%f" text is its own digits: the integer
// digits as written (or "0" when there are none), the point, the decimals
// and zeros up to six. So the line is rewritten by copying its digits, and
// every other line goes the general way (ReadPointLine and WriteFixedSix),
// which gives the same result for the lines this path takes.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_text.h"

namespace linesetconv {

// A plain decimal as the quick path reads it, without its nearest double:
// its value in signed millionths, an integer below 1e15 that a double holds
// exactly, and the sign it was written with, which "-0" keeps. Such values
// compare as their nearest doubles do: the decimals lie at least 1e-6 apart
// and below 1e9, where doubles lie closer than half of that, so rounding
// keeps their order strictly, and 0 and "-0" are equal in both.
struct PlainDecimal {
  double millionths;
  bool negative;
};

[[gnu::always_inline]] inline PlainDecimal MakePlainDecimal(bool negative, std::uint32_t integer,
                                                            std::uint32_t millionths) {
  // Both parts are below 2^31, so they convert as signed integers.
  const double magnitude = static_cast<double>(static_cast<std::int32_t>(integer)) * 1e6 +
                           static_cast<double>(static_cast<std::int32_t>(millionths));
  return {negative ? -magnitude : magnitude, negative};
}

// The number in full, as ReadDecimalValue gives it for the same text.
inline DecimalValue ToDecimalValue(const PlainDecimal& number) {
  const auto magnitude = static_cast<std::uint64_t>(number.millionths < 0 ? -number.millionths : number.millionths);
  DecimalValue value{};
  SetShortForm(value, number.negative, static_cast<std::uint32_t>(magnitude / 1000000U),
               static_cast<std::uint32_t>(magnitude % 1000000U), 6);
  return value;
}

// The quick path reads at most this many bytes beyond the end of the text
// it is given (see ReadPlainPoint).
inline constexpr std::size_t kPlainPointOverreadBytes = 32;
// and writes at most this many bytes at `out`.
inline constexpr std::size_t kPlainPointWriteBytes = 64;
// The longest line it takes: two numbers of a sign, nine integer digits,
// the point and six decimals, the separator, CR and LF.
inline constexpr std::size_t kPlainPointLineMaxBytes = 2 * 17 + 3;

namespace detail {

inline unsigned DigitAt(const char* p) { return static_cast<unsigned char>(*p - '0'); }

// Bit k set when p[k] is a digit, for k below 16.
[[gnu::always_inline]] inline std::uint32_t DigitBytes(const char* p) {
  const __m128i less = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(less, _mm_set1_epi8(9)), less)));
}

[[gnu::always_inline]] inline std::uint32_t Word(const char* p) {
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Four digit values, one a byte, the first in the lowest byte, as their
// number.
[[gnu::always_inline]] inline std::uint32_t FourDigits(std::uint32_t values) {
  const std::uint32_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FFU;
  return (pairs * 100 + (pairs >> 16)) & 0xFFFFU;
}

// Of the first and the second word of decimals less '0' each, the bytes
// that hold a number's decimals, by the count of its decimals (0 to 6):
// those past them are made 0. A byte below '0' borrows only from the bytes
// above it, which go too.
inline constexpr std::uint32_t kFirstDecimalBytes[] = {0,           0xFFU,       0xFFFFU,    0xFFFFFFU,
                                                       0xFFFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU};
inline constexpr std::uint32_t kSecondDecimalBytes[] = {0, 0, 0, 0, 0, 0xFFU, 0xFFFFU};

// The number at `p` (after its sign) for ReadPlainNumber, one digit at a
// time: any count of integer digits.
inline const char* ReadPlainDigits(const char* p, char*& out, PlainDecimal& number, bool negative) {
  const char* const integerStart = p;
  std::uint32_t integer = 0;
  for (unsigned digit = DigitAt(p); digit < 10; digit = DigitAt(++p)) {
    integer = integer * 10 + digit;
  }
  const auto integerDigits = static_cast<std::size_t>(p - integerStart);
  std::uint32_t fraction = 0;
  std::size_t fractionDigits = 0;
  if (*p == '.') {
    const char* const fractionStart = ++p;
    for (unsigned digit = DigitAt(p); digit < 10; digit = DigitAt(++p)) {
      fraction = fraction * 10 + digit;
    }
    fractionDigits = static_cast<std::size_t>(p - fractionStart);
  }
  // A leading zero is not written back ("007" is "7.000000").
  if (integerDigits - 1 > 8 || fractionDigits > 6 || (*integerStart == '0' && integerDigits > 1)) {
    return nullptr;
  }
  // The integer digits, the point and the decimals take at most 16 bytes;
  // what is copied beyond them is written over.
  std::memcpy(out, integerStart, 16);
  out[integerDigits] = '.';
  std::memcpy(out + integerDigits + 1 + fractionDigits, "000000", 6);
  out += integerDigits + 7;
  number = MakePlainDecimal(negative, integer, fraction * kScaleToMillionths[fractionDigits]);
  return p;
}

// One number at `p`, its text copied to `out` as "%f" writes it; returns
// the end of the number, or null when it is not a plain decimal of one to
// nine integer digits and at most six decimals whose text "%f" gives back
// (the rare "+1" and ".5" go the general way). A number of one to four
// integer digits, nearly every coordinate, has its digits found sixteen
// bytes at once and their values taken four at a time: the integer digits
// shifted into the top of a word, the decimals with what follows them made
// zeros, which gives the six decimals of "%f" at once. Others are read a
// digit at a time. The caller checks the byte at the end: an exponent or a
// hexadecimal mark there would change the value, so only the separator or
// the line end may follow.
[[gnu::always_inline]] inline const char* ReadPlainNumber(const char* p, char*& out, PlainDecimal& number) {
  const bool negative = *p == '-';
  *out = '-';
  out += negative;
  p += negative;
  const std::uint32_t digitBytes = DigitBytes(p);
  const auto integerDigits = static_cast<std::uint32_t>(std::countr_zero(~digitBytes));
  if (integerDigits - 1 > 3) {
    return ReadPlainDigits(p, out, number, negative);
  }
  const bool point = p[integerDigits] == '.';
  const std::uint32_t fractionDigits =
      point ? static_cast<std::uint32_t>(std::countr_zero(~(digitBytes >> (integerDigits + 1)))) : 0;
  const char* const end = p + integerDigits + (point ? 1 + fractionDigits : 0);
  if (fractionDigits > 6 || (*p == '0' && integerDigits > 1)) {
    return nullptr;
  }
  std::memcpy(out, p, 16);
  out[integerDigits] = '.';
  std::memcpy(out + integerDigits + 1 + fractionDigits, "000000", 6);
  out += integerDigits + 7;
  const std::uint32_t integer = FourDigits((Word(p) - 0x30303030U) << (8 * (4 - integerDigits)));
  const char* const decimals = p + integerDigits + 1;
  const std::uint32_t lastTwo = (Word(decimals + 4) - 0x30303030U) & kSecondDecimalBytes[fractionDigits];
  const std::uint32_t millionths =
      FourDigits((Word(decimals) - 0x30303030U) & kFirstDecimalBytes[fractionDigits]) * 100 + (lastTwo & 0xFFU) * 10 +
      (lastTwo >> 8);
  number = MakePlainDecimal(negative, integer, millionths);
  return end;
}

}  // namespace detail

// Reads the point line at `p`, which ends at `limit` at the latest, and
// writes its rewritten text "x y\n" at `out`. Returns the end of the line
// (after its LF), with the text's end in `textEnd` and the numbers in `x`
// and `y`, or null when the line needs the general path; then what was
// written at `out` means nothing. The caller guarantees that a byte that is
// not a digit follows the text at or before `limit`'s buffer end, that
// kPlainPointOverreadBytes beyond that byte may be read, and that
// kPlainPointWriteBytes may be written at `out`.
[[gnu::always_inline]] inline const char* ReadPlainPoint(const char* p, const char* limit, char* out,
                                                         char*& textEnd, PlainDecimal& x, PlainDecimal& y) {
  p = detail::ReadPlainNumber(p, out, x);
  if (p == nullptr || *p != ';') {
    return nullptr;
  }
  *out++ = ' ';
  p = detail::ReadPlainNumber(p + 1, out, y);
  if (p == nullptr) {
    return nullptr;
  }
  p += *p == '\r';
  if (*p != '\n' || p >= limit) {
    return nullptr;
  }
  *out++ = '\n';
  textEnd = out;
  return p + 1;
}

// ReadPlainPoint with the numbers in full.
inline const char* ReadPlainPoint(const char* p, const char* limit, char* out, char*& textEnd, DecimalValue& x,
                                  DecimalValue& y) {
  PlainDecimal plainX{};
  PlainDecimal plainY{};
  const char* const end = ReadPlainPoint(p, limit, out, textEnd, plainX, plainY);
  if (end != nullptr) {
    x = ToDecimalValue(plainX);
    y = ToDecimalValue(plainY);
  }
  return end;
}

}  // namespace linesetconv
