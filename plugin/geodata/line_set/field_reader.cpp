#include "geodata/line_set/field_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

// White space that may lead a field. The space character never does: it
// separates fields.
bool IsFieldLeadingSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading white space and an optional sign; reports the sign.
const char* SkipSpaceAndSign(const char* p, const char* end, bool& negative) {
  while (p != end && IsFieldLeadingSpace(*p)) {
    ++p;
  }
  negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  return p;
}

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of the files, a short decimal such as "-5.123456": when
// its digits form an integer of at most 2^53 and its power of ten lies
// within 10^22, both are exact doubles and one multiplication or division
// rounds correctly. Returns false, for std::from_chars to decide, otherwise.
bool ReadShortDecimal(const char* p, const char* end, double& value) {
  // The first nine digits gather in 32 bits, which a 32-bit host adds and
  // converts to double much faster; later ones continue in 64 bits.
  std::uint32_t leading = 0;
  std::uint64_t digits = 0;
  int digitCount = 0;
  const auto addDigit = [&](char c) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (digitCount < 9) {
      leading = leading * 10 + digit;
    } else {
      if (digitCount == 9) {
        digits = leading;
      }
      digits = digits * 10 + digit;
    }
    ++digitCount;
  };
  for (; p != end && IsDigit(*p); ++p) {
    addDigit(*p);
  }
  int exponent = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && IsDigit(*p); ++p) {
      addDigit(*p);
      --exponent;
    }
  }
  if (digitCount > 19) {
    return false;  // the digits may have wrapped
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (q != end && (*q == '+' || *q == '-')) {
      negativeExponent = *q == '-';
      ++q;
    }
    if (q != end && IsDigit(*q)) {
      int written = 0;
      for (; q != end && IsDigit(*q); ++q) {
        if (written > 1000) {
          return false;
        }
        written = written * 10 + (*q - '0');
      }
      exponent += negativeExponent ? -written : written;
    }
  }
  if (exponent < -22 || exponent > 22) {
    return false;
  }
  double mantissa = 0.0;
  if (digitCount <= 9) {
    // Below 10^9, so the value fits a signed 32-bit integer.
    mantissa = static_cast<double>(static_cast<std::int32_t>(leading));
  } else if (digits <= (std::uint64_t{1} << 53)) {
    // Exact: below 2^53, the conversion from a signed 64-bit integer is exact.
    mantissa = static_cast<double>(static_cast<std::int64_t>(digits));
  } else {
    return false;
  }
  value = exponent < 0 ? mantissa / kExactPowersOfTen[-exponent] : mantissa * kExactPowersOfTen[exponent];
  return true;
}

}  // namespace

bool FieldCursor::Next(const char*& fieldBegin, const char*& fieldEnd) {
  const char* p = position_;
  while (p != end_ && *p == ' ') {
    ++p;
  }
  if (p == end_ || *p == '\0') {
    position_ = end_;
    return false;
  }
  fieldBegin = p;
  while (p != end_ && *p != ' ' && *p != '\0') {
    ++p;
  }
  fieldEnd = p;
  // Text after a NUL byte is not part of the line.
  position_ = (p != end_ && *p == '\0') ? end_ : p;
  return true;
}

std::int64_t FieldCursor::NextInteger() {
  const char* b = nullptr;
  const char* e = nullptr;
  return Next(b, e) ? ReadIntegerField(b, e) : 0;
}

double FieldCursor::NextDecimal() {
  const char* b = nullptr;
  const char* e = nullptr;
  return Next(b, e) ? ReadDecimalField(b, e) : 0.0;
}

std::int64_t ReadIntegerField(const char* begin, const char* end) {
  bool negative = false;
  const char* p = SkipSpaceAndSign(begin, end, negative);
  // Accumulated as a negative number so that the most negative value fits.
  constexpr std::int64_t kLowest = INT64_MIN;
  std::int64_t value = 0;
  for (; p != end && IsDigit(*p); ++p) {
    const std::int64_t digit = *p - '0';
    if (value < (kLowest + digit) / 10) {
      value = kLowest;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) {
    return value;
  }
  return value == kLowest ? INT64_MAX : -value;
}

double ReadDecimalField(const char* begin, const char* end) {
  bool negative = false;
  const char* p = SkipSpaceAndSign(begin, end, negative);
  // The usual notation starts with a digit or a point and a digit; this
  // turns away the infinities, NaNs and second signs that std::from_chars
  // would otherwise accept.
  const bool startsNumber = p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
  if (!startsNumber) {
    return 0.0;
  }
  double value = 0.0;
  if (ReadShortDecimal(p, end, value)) {
    return negative ? -value : value;
  }
  const std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec != std::errc{} || !std::isfinite(value)) {
    return 0.0;
  }
  return negative ? -value : value;
}

void ReadTwoDecimals(const char* begin, const char* end, double& x, double& y) {
  FieldCursor fields(begin, end);
  x = fields.NextDecimal();
  y = fields.NextDecimal();
}

std::uint32_t ClampToCount(std::int64_t value) {
  if (value < 0) {
    return 0;
  }
  if (value > INT64_C(0xFFFFFFFF)) {
    return UINT32_MAX;
  }
  return static_cast<std::uint32_t>(value);
}

std::int32_t ClampToInt32(std::int64_t value) {
  if (value < INT32_MIN) {
    return INT32_MIN;
  }
  if (value > INT32_MAX) {
    return INT32_MAX;
  }
  return static_cast<std::int32_t>(value);
}
