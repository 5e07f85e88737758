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

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr std::uint32_t kScaleToMillionths[] = {1000000, 100000, 10000, 1000, 100, 10, 1};

// The plain decimals that DecimalValue's short form covers: after white
// space and a sign, at most nine integer digits (leading zeros aside) and
// at most six decimals, not followed by an exponent. False for anything
// else, which then takes the general path.
bool ReadShortDecimal(const char* p, const char* end, DecimalValue& number) {
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  while (p < end && *p == '0' && p + 1 < end && IsDecimalDigit(p[1])) ++p;
  std::uint32_t integer = 0;
  int integerDigits = 0;
  while (p < end && IsDecimalDigit(*p)) {
    if (++integerDigits > 9) return false;
    integer = integer * 10 + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  std::uint32_t fraction = 0;
  int fractionDigits = 0;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && IsDecimalDigit(*p)) {
      if (++fractionDigits > 6) return false;
      fraction = fraction * 10 + static_cast<std::uint32_t>(*p - '0');
      ++p;
    }
  }
  if (integerDigits == 0 && fractionDigits == 0) return false;
  // "0x..." is hexadecimal, and an exponent changes the value.
  if (p < end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')) return false;

  // Both operands are exact doubles (below 2^53 and 10^6), so one
  // correctly rounded division gives the nearest double to the decimal,
  // as the general conversion does.
  const double digits = static_cast<double>(integer) * kPowersOfTen[fractionDigits] + static_cast<double>(fraction);
  const double magnitude = digits / kPowersOfTen[fractionDigits];
  number.value = negative ? -magnitude : magnitude;
  number.shortForm = true;
  number.negative = negative;
  number.integer = integer;
  number.millionths = fraction * kScaleToMillionths[fractionDigits];
  return true;
}

// Two decimal digits per entry, "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteTwoDigits(char* out, std::uint32_t value) {
  out[0] = kDigitPairs[2 * value];
  out[1] = kDigitPairs[2 * value + 1];
  return out + 2;
}

char* WriteShortForm(char* out, const DecimalValue& number) {
  if (number.negative) *out++ = '-';
  char digits[10];
  char* start = digits + sizeof digits;
  std::uint32_t integer = number.integer;
  do {
    *--start = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  for (const char* d = start; d < digits + sizeof digits; ++d) *out++ = *d;
  *out++ = '.';
  const std::uint32_t m = number.millionths;
  out = WriteTwoDigits(out, m / 10000);
  out = WriteTwoDigits(out, m / 100 % 100);
  return WriteTwoDigits(out, m % 100);
}

}  // namespace

DecimalValue ReadDecimalValue(std::string_view text) {
  DecimalValue number{};
  if (ReadShortDecimal(text.data(), text.data() + text.size(), number)) return number;
  number.value = ReadDecimal(text);
  return number;
}

char* WriteFixedSix(char* out, const DecimalValue& number) {
  return number.shortForm ? WriteShortForm(out, number) : WriteFixedSix(out, number.value);
}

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
