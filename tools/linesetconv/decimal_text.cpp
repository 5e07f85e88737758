#include "decimal_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace linesetconv {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// from_chars reports a value outside the range of double without giving
// it; what the C conversion gives then (infinity or zero) depends only on
// whether the number's magnitude is large or small. The estimate counts in
// the exponent's unit: powers of ten for a decimal mantissa, powers of two
// (four per digit) for a hexadecimal one.
double OutOfRangeValue(const char* p, const char* end, bool hexadecimal) {
  const std::int64_t digitWeight = hexadecimal ? 4 : 1;
  auto isDigit = hexadecimal ? IsHexDigit : IsDecimalDigit;
  std::int64_t magnitude = 0;
  bool seenNonZero = false;
  while (p < end && isDigit(*p)) {
    if (*p != '0') seenNonZero = true;
    if (seenNonZero) magnitude += digitWeight;
    ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && isDigit(*p)) {
      if (!seenNonZero) {
        magnitude -= digitWeight;
        if (*p != '0') seenNonZero = true;
      }
      ++p;
    }
  }
  const char lowerMark = hexadecimal ? 'p' : 'e';
  const char upperMark = hexadecimal ? 'P' : 'E';
  if (p < end && (*p == lowerMark || *p == upperMark)) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    std::int64_t exponent = 0;
    while (p < end && IsDecimalDigit(*p)) {
      if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double ReadDecimal(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes a '-' of its own; after the sign taken above a second
  // sign means the text holds no number.
  if (p == end || *p == '+' || *p == '-') return 0.0;

  double value = 0.0;
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* digits = p + 2;
    const bool hasMantissa =
        digits < end && (IsHexDigit(*digits) || (*digits == '.' && digits + 1 < end && IsHexDigit(digits[1])));
    if (hasMantissa) {
      const auto result = std::from_chars(digits, end, value, std::chars_format::hex);
      if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(digits, end, true);
    }
    // Without hexadecimal digits only the leading "0" is a number.
  } else {
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) value = OutOfRangeValue(p, end, false);
  }
  return negative ? -value : value;
}

char* WriteFixedSix(char* out, double value) {
  // to_chars with a precision is exact and rounds like printf; it never
  // consults the locale.
  return std::to_chars(out, out + kFixedSixMaxChars, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace linesetconv
