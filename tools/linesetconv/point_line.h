// One point line of the converter's input, read and judged: two numbers,
// longitude then latitude, each alone in its field but for blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decimal_text.h"

namespace linesetconv {

// A rewritten line, its line end included, fits a 256-byte buffer with
// its terminator.
inline constexpr std::size_t kRewrittenLineMaxChars = 255;
// A header line without its four extremes: a group number and a point
// count of up to 10 digits each (neither is negative), five spaces, the
// line end.
inline constexpr std::size_t kHeaderFrameMaxChars = 10 + 10 + 5 + 1;
// The longest six-decimal text of a number that a point may carry: four
// of them, as the extremes of a box, still fit one header line.
inline constexpr std::size_t kValueMaxChars = (kRewrittenLineMaxChars - kHeaderFrameMaxChars) / 4;

// Ends the message of every line that is left out.
inline constexpr std::string_view kLeftOutSuffix = "; left out of the output";

enum class PointFault {
  none,
  hashWithoutSpace,  // "#Island": '#' not followed by a space
  noSeparator,       // no ';', so no second number
  noNumber,          // a field without a number ("abc", "longitude", empty)
  decimalComma,      // "-5,20": a comma where a decimal point belongs
  textAfterNumber,   // "12abc": more than blanks and the line end after the number
  notFinite,         // "inf", "nan", "1e400"
  tooLong,           // "1e200": its six-decimal text is longer than kValueMaxChars
};

struct PointLine {
  DecimalValue x{};
  DecimalValue y{};
  PointFault fault = PointFault::none;
  bool faultInLatitude = false;  // the field at fault is the second
  std::string_view faultText;    // that field, or the line for the first two faults
  std::size_t faultLength = 0;   // for tooLong: the characters the number would take
};

// `line` is the text of a piece that is neither blank nor a group line
// (see line_kind.h).
PointLine ReadPointLine(std::string_view line);

// What is wrong with `point`, which has a fault, for the message that
// follows "NAME:LINE: ".
std::string DescribePointFault(const PointLine& point);

// `text` without blanks and line ends around it, shortened to a length
// fit for a message.
std::string Quoted(std::string_view text);

}  // namespace linesetconv
