#include "geodata/field_reader.h"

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
  const bool startsNumber =
      p != end && (IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])));
  if (!startsNumber) {
    return 0.0;
  }
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec != std::errc{} || !std::isfinite(value)) {
    return 0.0;
  }
  return negative ? -value : value;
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
