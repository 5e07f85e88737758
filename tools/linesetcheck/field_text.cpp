/*
 * Judges whether a field's text is the number the loader reads from it, and puts field and verdict
 * into words. Both judges work on a begin/end range: they drop the line end, look for a tab, pass
 * leading space and a sign, then walk the digits by hand, since the reason a field fails matters
 * as much as the failure. ShowField and DescribeVerdict supply the text for a message.
 */
#include "field_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace linesetcheck {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The loader skips this white space before a number; the space character
// never reaches a field.
bool IsLeadingSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The line feed, and a carriage return before it, belong to the last field
// of a line and change nothing.
const char* WithoutLineEnd(const char* begin, const char* end) {
  // Takes off at most one of each, the line feed first: "12\r\n" becomes "12", while "12\r\r\n"
  // keeps a carriage return.
  if (end != begin && end[-1] == '\n') {
    --end;
  }
  if (end != begin && end[-1] == '\r') {
    --end;
  }
  return end;
}

bool HoldsTab(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p) {
    if (*p == '\t') {
      return true;
    }
  }
  return false;
}

const char* SkipLeadingSpaceAndSign(const char* p, const char* end) {
  while (p != end && IsLeadingSpace(*p)) {
    ++p;
  }
  if (p != end && (*p == '+' || *p == '-')) {
    ++p;
  }
  return p;
}

}  // namespace

FieldVerdict JudgeDecimalField(const char* begin, const char* end) {
  end = WithoutLineEnd(begin, end);
  if (HoldsTab(begin, end)) {
    return FieldVerdict::kTab;
  }
  const char* p = SkipLeadingSpaceAndSign(begin, end);
  // A digit must come first, or a point with a digit after it: ".5" passes, while ".", "-", "+-5",
  // "inf" and an empty field do not.
  if (p == end || !(IsDigit(*p) || (*p == '.' && p + 1 != end && IsDigit(p[1])))) {
    return FieldVerdict::kNotANumber;
  }
  const char* number = p;
  // The decimal exponent of the leading significant digit, to tell a value
  // beyond the range of double (which the loader reads as 0.0) from one
  // too small for it (which reads as 0.0 too, and is near enough).
  long leadingExponent = 0;
  bool significant = false;
  bool pastPoint = false;
  const bool hexadecimal = *p == '0' && p + 1 != end && (p[1] == 'x' || p[1] == 'X');
  // Leaves leadingExponent at 4 for 1234.5 and at -2 for 0.0012. A second point ends the number.
  for (; p != end && (IsDigit(*p) || (*p == '.' && !pastPoint)); ++p) {
    if (*p == '.') {
      pastPoint = true;
      continue;
    }
    if (!significant && *p != '0') {
      significant = true;
    }
    if (significant && !pastPoint) {
      ++leadingExponent;
    } else if (!significant && pastPoint) {
      --leadingExponent;
    }
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
      negative = *q == '-';
      ++q;
    }
    // Without a digit the "e" is not part of the number, so "1e+" ends as trailing text.
    if (q != end && IsDigit(*q)) {
      long exponent = 0;
      for (; q != end && IsDigit(*q); ++q) {
        // Stops growing at six digits, so a long exponent cannot overflow.
        if (exponent < 100000) {
          exponent = exponent * 10 + (*q - '0');
        }
      }
      leadingExponent += negative ? -exponent : exponent;
      p = q;
    }
  }
  // "1e400" gives 401 and is converted, which fails as out of range; "1e-400" gives -399 and stays
  // a number. As small values never get here, a range error can only mean too large.
  if (significant && leadingExponent > 300) {
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(number, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range || !std::isfinite(value)) {
      return FieldVerdict::kNotFinite;
    }
  }
  if (hexadecimal) {
    return FieldVerdict::kHexadecimal;
  }
  return p == end ? FieldVerdict::kNumber : FieldVerdict::kTrailingText;
}

FieldVerdict JudgeIntegerField(const char* begin, const char* end) {
  end = WithoutLineEnd(begin, end);
  if (HoldsTab(begin, end)) {
    return FieldVerdict::kTab;
  }
  const char* p = begin;
  while (p != end && IsLeadingSpace(*p)) {
    ++p;
  }
  const bool negative = p != end && *p == '-';
  p = SkipLeadingSpaceAndSign(p, end);
  if (p == end || !IsDigit(*p)) {
    return FieldVerdict::kNotANumber;
  }
  const bool hexadecimal = *p == '0' && p + 1 != end && (p[1] == 'x' || p[1] == 'X');
  // Leading zeros would spoil the comparison by length below.
  while (p != end && *p == '0') {
    ++p;
  }
  const char* significant = p;
  while (p != end && IsDigit(*p)) {
    ++p;
  }
  // Beyond 9223372036854775807 (or 808 below zero) the loader saturates.
  const std::string_view magnitude(significant, static_cast<std::size_t>(p - significant));
  const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
  // Digit strings of equal length compare as text just as their numbers do, so nothing has to be
  // converted.
  if (magnitude.size() > limit.size() || (magnitude.size() == limit.size() && magnitude > limit)) {
    return FieldVerdict::kOutOfRange;
  }
  if (hexadecimal) {
    return FieldVerdict::kHexadecimal;
  }
  if (p == end) {
    return FieldVerdict::kNumber;
  }
  // "3.0" counts as a fraction too, though its value is whole.
  return (*p == '.' || *p == 'e' || *p == 'E') ? FieldVerdict::kFraction : FieldVerdict::kTrailingText;
}

std::string ShowField(const char* begin, const char* end) {
  end = WithoutLineEnd(begin, end);
  std::string shown;
  for (const char* p = begin; p != end; ++p) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they go through unchanged, which keeps UTF-8 text whole.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Each phrase lacks a subject, so the caller's message has to name the field first.
const char* DescribeVerdict(FieldVerdict verdict) {
  switch (verdict) {
    case FieldVerdict::kNumber:
      return "is a number";
    case FieldVerdict::kTrailingText:
      return "has text after its number, which the loader ignores";
    case FieldVerdict::kFraction:
      return "is not a whole number; the loader reads only the digits before the point";
    case FieldVerdict::kHexadecimal:
      return "is hexadecimal, which the loader reads as 0";
    case FieldVerdict::kTab:
      return "holds a tab, which does not separate fields: the loader reads only the number before it";
    case FieldVerdict::kNotANumber:
      return "is not a number; the loader reads it as 0";
    case FieldVerdict::kNotFinite:
      return "is not finite as a double; the loader reads it as 0";
    case FieldVerdict::kOutOfRange:
      return "is beyond the 64-bit range; the loader saturates it";
  }
  return "";
}

}  // namespace linesetcheck
