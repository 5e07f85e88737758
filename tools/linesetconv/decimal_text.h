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

// A number as read, with what "%f" needs to write it quickly. Most input
// numbers are plain decimals of at most six decimals below 1e9: for those
// the nearest double lies within 6e-8 of the decimal, so "%f" of it gives
// back the decimal's own digits, and `shortForm` holds them.
struct DecimalValue {
  double value;
  bool shortForm;
  bool negative;           // the sign written before the digits
  std::uint32_t integer;   // digits before the point, below 1e9
  std::uint32_t millionths;  // the six decimals, below 1e6
};

// ReadDecimal with the short form filled in where it applies.
DecimalValue ReadDecimalValue(std::string_view text);

// Writes "%f" of `number.value`, from its short form when it has one.
char* WriteFixedSix(char* out, const DecimalValue& number);

// Writes `value` as "%f" writes it in the "C" locale ("-12.500000", "inf",
// "-nan") at `out` and returns the end of what it wrote. The caller
// guarantees room for kFixedSixMaxChars characters; nothing is terminated.
char* WriteFixedSix(char* out, double value);

// Length of "%f" for `value` is at most this when its magnitude is below
// 1e100 (or it is not finite), so callers can skip formatting to measure.
inline constexpr std::size_t kFixedSixCharsBelow1e100 = 108;
inline constexpr std::size_t kFixedSixCharsBelow1e45 = 53;

}  // namespace linesetconv
