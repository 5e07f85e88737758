// Numbers as text, without the process locale: the reading matches the C
// library's text-to-double conversion in the "C" locale, the writing matches
// printf's "%f" there, whatever locale the process runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linesetconv {

// Characters that "%f" can produce for one double: the 309 integer digits
// of the largest double, a sign, the point and six decimals, with room to
// spare.
inline constexpr std::size_t kFixedSixMaxChars = 330;

// Reads `text` as the C library's string-to-double conversion does in the
// "C" locale: leading white space (space, \t, \n, \v, \f, \r) skipped, an
// optional sign, then a decimal number with optional fraction and
// exponent, a hexadecimal number ("0x1.8p3"), "inf", "infinity" or "nan"
// (any case, "nan" with an optional "(...)"); the rest of the text is
// ignored. Text without a number reads as +0.0; a magnitude beyond the
// range of double reads as an infinity, one too small for the smallest
// subnormal as a zero of the number's sign. Correctly rounded.
double ReadDecimal(std::string_view text);

// ReadDecimal that also gives, in `consumed`, the length of the text up to
// the end of the number, where the C conversion's end pointer would point;
// 0 when the text holds no number.
double ReadDecimal(std::string_view text, std::size_t& consumed);

// A number as read, with what "%f" needs to write it quickly. Most input
// numbers are plain decimals of at most six decimals below 1e9: for those
// the nearest double lies within 6e-8 of the decimal, so "%f" of it gives
// back the decimal's own digits, and `shortForm` holds them.
struct DecimalValue {
  double value;
  bool shortForm;
  bool negative;             // the sign written before the digits
  std::uint32_t integer;     // digits before the point, below 1e9
  std::uint32_t millionths;  // the six decimals, below 1e6
};

// ReadDecimal with the short form filled in where it applies.
DecimalValue ReadDecimalValue(std::string_view text);
DecimalValue ReadDecimalValue(std::string_view text, std::size_t& consumed);

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
inline constexpr std::uint32_t kScaleToMillionths[] = {1000000, 100000, 10000, 1000, 100, 10, 1};

// `number` in the short form, from the parts of a decimal its reader took
// apart: the sign, the integer digits (below 1e9) and `fractionDigits` (at
// most six) decimals. Both operands of the division are exact doubles
// (below 2^53 and 10^6), so one correctly rounded division gives the
// nearest double to the decimal, as the general conversion does. Both
// parts are below 2^31, so they convert as signed integers.
[[gnu::always_inline]] inline void SetShortForm(DecimalValue& number, bool negative, std::uint32_t integer,
                                                std::uint32_t fraction, std::size_t fractionDigits) {
  const double digits = static_cast<double>(static_cast<std::int32_t>(integer)) * kPowersOfTen[fractionDigits] +
                        static_cast<double>(static_cast<std::int32_t>(fraction));
  const double magnitude = digits / kPowersOfTen[fractionDigits];
  number.value = negative ? -magnitude : magnitude;
  number.shortForm = true;
  number.negative = negative;
  number.integer = integer;
  number.millionths = fraction * kScaleToMillionths[fractionDigits];
}

// The short form's reader: a decimal that starts right at `p` (a sign,
// a digit or a point; no white space) with at most nine integer digits and
// six decimals, read into `number` in the short form. Returns the end of
// its digits, or null when the text at `p` is not such a number. An
// exponent or a hexadecimal mark may follow the digits and would change
// the value: the caller checks what follows (ReadDecimalValue does).
inline const char* ReadShortDecimalAt(const char* p, const char* end, DecimalValue& number) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) {
    ++p;
  }
  const char* const integerStart = p;
  std::uint32_t integer = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
    integer = integer * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  const std::ptrdiff_t integerDigits = p - integerStart;
  if (integerDigits > 9) {
    return nullptr;
  }
  std::uint32_t fraction = 0;
  std::ptrdiff_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* const fractionStart = ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
      fraction = fraction * 10 + static_cast<unsigned char>(*p - '0');
      ++p;
    }
    fractionDigits = p - fractionStart;
    if (fractionDigits > 6) {
      return nullptr;
    }
  }
  if (integerDigits + fractionDigits == 0) {
    return nullptr;
  }
  SetShortForm(number, negative, integer, fraction, static_cast<std::size_t>(fractionDigits));
  return p;
}

// Writes `value` as "%f" writes it in the "C" locale ("-12.500000", "inf",
// "-nan") at `out` and returns the end of what it wrote. The caller
// guarantees room for kFixedSixMaxChars characters; nothing is terminated.
char* WriteFixedSix(char* out, double value);

namespace detail {

// Two decimal digits per entry, "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* WriteTwoDigits(char* out, std::uint32_t value) {
  out[0] = kDigitPairs[2 * value];
  out[1] = kDigitPairs[2 * value + 1];
  return out + 2;
}

// `value` is below 1e9.
inline int DecimalDigits(std::uint32_t value) {
  if (value < 10000) {
    return value < 100 ? (value < 10 ? 1 : 2) : (value < 1000 ? 3 : 4);
  }
  if (value < 1000000) {
    return value < 100000 ? 5 : 6;
  }
  return value < 10000000 ? 7 : (value < 100000000 ? 8 : 9);
}

inline char* WriteShortForm(char* out, const DecimalValue& number) {
  if (number.negative) {
    *out++ = '-';
  }
  std::uint32_t integer = number.integer;
  char* const integerEnd = out + DecimalDigits(integer);
  char* q = integerEnd;
  while (integer >= 100) {
    q -= 2;
    WriteTwoDigits(q, integer % 100);
    integer /= 100;
  }
  if (integer >= 10) {
    WriteTwoDigits(q - 2, integer);
  } else {
    q[-1] = static_cast<char>('0' + integer);
  }
  out = integerEnd;
  *out++ = '.';
  const std::uint32_t m = number.millionths;
  out = WriteTwoDigits(out, m / 10000);
  out = WriteTwoDigits(out, m / 100 % 100);
  return WriteTwoDigits(out, m % 100);
}

}  // namespace detail

// Writes "%f" of `number.value`, from its short form when it has one.
inline char* WriteFixedSix(char* out, const DecimalValue& number) {
  return number.shortForm ? detail::WriteShortForm(out, number) : WriteFixedSix(out, number.value);
}

// Length of "%f" for `value` is at most this when its magnitude is below
// 1e100 or 1e45, so callers can skip formatting to measure.
inline constexpr std::size_t kFixedSixCharsBelow1e100 = 108;
inline constexpr std::size_t kFixedSixCharsBelow1e45 = 53;

}  // namespace linesetconv
