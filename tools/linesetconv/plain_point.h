// The converter's quick path for the usual point line: "x;y" and its line
// end, each number a plain decimal of at most nine integer digits and six
// decimals. Such a number's "%f" text is its own digits: the integer
// digits as written (or "0" when there are none), the point, the decimals
// and zeros up to six. So the line is rewritten by copying its digits, and
// every other line goes the general way (ReadPointLine and WriteFixedSix),
// which gives the same result for the lines this path takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_text.h"

namespace linesetconv {

// The quick path reads at most this many bytes beyond the end of the text
// it is given (see ReadPlainPoint).
inline constexpr std::size_t kPlainPointOverreadBytes = 32;
// and writes at most this many bytes at `out`.
inline constexpr std::size_t kPlainPointWriteBytes = 64;

namespace detail {

inline unsigned DigitAt(const char* p) { return static_cast<unsigned char>(*p - '0'); }

// One number at `p`, its text copied to `out` as "%f" writes it; returns
// the end of the number, or null when it is not a plain decimal of one to
// nine integer digits and at most six decimals whose text "%f" gives back
// (the rare "+1" and ".5" go the general way).
[[gnu::always_inline]] inline const char* ReadPlainNumber(const char* p, char*& out, DecimalValue& number) {
  const bool negative = *p == '-';
  *out = '-';
  out += negative;
  p += negative;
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
  // A leading zero is not written back ("007" is "7.000000"); an exponent
  // or a hexadecimal mark (either case) would change the value.
  const char lowerNext = static_cast<char>(*p | 0x20);
  if (integerDigits - 1 > 8 || fractionDigits > 6 || (*integerStart == '0' && integerDigits > 1) ||
      lowerNext == 'e' || lowerNext == 'x') {
    return nullptr;
  }
  // The integer digits, the point and the decimals take at most 16 bytes;
  // what is copied beyond them is written over.
  std::memcpy(out, integerStart, 16);
  out[integerDigits] = '.';
  std::memcpy(out + integerDigits + 1 + fractionDigits, "000000", 6);
  out += integerDigits + 7;
  SetShortForm(number, negative, integer, fraction, fractionDigits);
  return p;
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
inline const char* ReadPlainPoint(const char* p, const char* limit, char* out, char*& textEnd, DecimalValue& x,
                                  DecimalValue& y) {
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

}  // namespace linesetconv
