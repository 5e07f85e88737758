#include "decimal_text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace linesetconv {
namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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
    if (*p != '0') {
      seenNonZero = true;
    }
    if (seenNonZero) {
      magnitude += digitWeight;
    }
    ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && isDigit(*p)) {
      if (!seenNonZero) {
        magnitude -= digitWeight;
        if (*p != '0') {
          seenNonZero = true;
        }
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
      if (exponent < 1000000000) {
        exponent = exponent * 10 + (*p - '0');
      }
      ++p;
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

namespace {

// The general reader takes the short form where it applies: the digits
// as ReadShortDecimalAt reads them, not followed by a hexadecimal mark or
// an exponent, which would change the value.
const char* ReadShortDecimalOnly(const char* p, const char* end, DecimalValue& number) {
  const char* q = ReadShortDecimalAt(p, end, number);
  if (q != nullptr && q < end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')) {
    return nullptr;
  }
  return q;
}

}  // namespace

DecimalValue ReadDecimalValue(std::string_view text) {
  std::size_t consumed = 0;
  return ReadDecimalValue(text, consumed);
}

DecimalValue ReadDecimalValue(std::string_view text, std::size_t& consumed) {
  DecimalValue number{};
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p < end && IsCSpace(*p)) {
    ++p;
  }
  const char* const shortEnd = ReadShortDecimalOnly(p, end, number);
  if (shortEnd != nullptr) {
    consumed = static_cast<std::size_t>(shortEnd - begin);
    return number;
  }
  // The short form may have been filled in part before it was refused.
  number = DecimalValue{};
  number.value = ReadDecimal(text, consumed);
  return number;
}

double ReadDecimal(std::string_view text) {
  std::size_t consumed = 0;
  return ReadDecimal(text, consumed);
}

double ReadDecimal(std::string_view text, std::size_t& consumed) {
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
  consumed = 0;
  while (p < end && IsCSpace(*p)) {
    ++p;
  }
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes a '-' of its own; after the sign taken above a second
  // sign means the text holds no number.
  if (p == end || *p == '+' || *p == '-') {
    return 0.0;
  }

  double value = 0.0;
  const char* numberEnd = nullptr;
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    const char* digits = p + 2;
    const bool hasMantissa =
        digits < end && (IsHexDigit(*digits) || (*digits == '.' && digits + 1 < end && IsHexDigit(digits[1])));
    if (hasMantissa) {
      const auto result = std::from_chars(digits, end, value, std::chars_format::hex);
      if (result.ec == std::errc::result_out_of_range) {
        value = OutOfRangeValue(digits, end, true);
      }
      numberEnd = result.ptr;
    } else {
      // Without hexadecimal digits only the leading "0" is a number.
      numberEnd = p + 1;
    }
  } else {
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
      return 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
      value = OutOfRangeValue(p, end, false);
    }
    numberEnd = result.ptr;
  }
  consumed = static_cast<std::size_t>(numberEnd - begin);
  return negative ? -value : value;
}

char* WriteFixedSix(char* out, double value) {
  // to_chars with a precision is exact and rounds like printf; it never
  // consults the locale.
  return std::to_chars(out, out + kFixedSixMaxChars, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace linesetconv
