// How the loader's field rules treat the text of one field, so that the
// checker can say when the value read is not the value written. The value
// itself always comes from the loader's own readers (field_reader.h).
#pragma once

#include <string>

namespace linesetcheck {

enum class FieldVerdict {
  kNumber,        // read exactly as written
  kTrailingText,  // a number followed by other characters, which are ignored
  kFraction,      // an integer field with a fraction or exponent: only the digits before it count
  kHexadecimal,   // "0x..." reads as its leading 0
  kTab,           // holds a tab, which does not separate fields: what follows it is lost
  kNotANumber,    // no number at the start ("nan", "inf", letters): reads as 0
  kNotFinite,     // beyond the range of a double (1e999): reads as 0.0
  kOutOfRange,    // an integer beyond 64 bits: saturates
};

// The field [begin, end) as FieldCursor hands it out; a line end stuck to
// the last field of a line is not part of its text.
FieldVerdict JudgeDecimalField(const char* begin, const char* end);
FieldVerdict JudgeIntegerField(const char* begin, const char* end);

// The field's text without its line end, for messages; control characters
// are shown as \t, \r, \xNN.
std::string ShowField(const char* begin, const char* end);

// "not a number", "has text after the number"...: completes "'TEXT' ...".
const char* DescribeVerdict(FieldVerdict verdict);

}  // namespace linesetcheck
