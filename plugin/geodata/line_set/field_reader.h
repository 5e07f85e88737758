// Fields of one line of a line-set file. Fields are separated by runs of the
// space character only; a tab, a carriage return or a line feed belongs to
// the field it touches. A NUL byte ends the line's text, as it would end a
// C string holding the line. Numbers are read without the process locale.
#pragma once

#include <cstdint>

// Walks the fields of the text [begin, end) from left to right. A field that
// the line does not have reads as 0 or 0.0.
class FieldCursor {
 public:
  FieldCursor(const char* begin, const char* end) : position_(begin), end_(end) {}

  // The next field as [fieldBegin, fieldEnd); false when the line has no
  // more fields.
  bool Next(const char*& fieldBegin, const char*& fieldEnd);

  std::int64_t NextInteger();
  double NextDecimal();

 private:
  const char* position_;
  const char* end_;
};

// A decimal integer: leading white space other than the space character
// skipped, an optional sign, then the digits up to the first other
// character; no digits read as 0. Magnitudes beyond the 64-bit range
// saturate instead of wrapping.
std::int64_t ReadIntegerField(const char* begin, const char* end);

// A decimal number in the usual notation: leading white space other than
// the space character skipped, optional sign, digits with an optional
// fraction, optional exponent; characters after the number are ignored.
// Correctly rounded. Anything else ("inf", "nan", a field of letters) reads
// as 0.0, a hexadecimal field as its leading "0", and a value beyond the
// range of double (1e999, and 1e-999 that would round to zero) as 0.0, so
// the result is always finite.
double ReadDecimalField(const char* begin, const char* end);

// The first two decimal fields of [begin, end) into x and y, as two
// NextDecimal calls would read them; one call per point line keeps the
// loader's inner loop inside this file.
void ReadTwoDecimals(const char* begin, const char* end, double& x, double& y);

// Clamps a field's integer to the ranges of the stored members: counts
// below 0 become 0, values beyond a member's range become its bound.
std::uint32_t ClampToCount(std::int64_t value);
std::int32_t ClampToInt32(std::int64_t value);
