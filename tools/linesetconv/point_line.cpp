/*
 * Judges one point line and words the message for a bad one. ReadPointLine looks for faults of the
 * whole line first, then reads longitude and latitude through ReadField and stops at the first
 * fault, so a line carries at most one. DescribePointFault turns that fault and its text into a
 * sentence, with Quoted trimming the text. The text is a view into the caller's line, whose bytes
 * must outlive the PointLine.
 */
#include "point_line.h"

#include <cmath>

#include "line_kind.h"

namespace linesetconv {
namespace {

constexpr std::string_view kFormatHint = "a point line is longitude;latitude, e.g. -5.2;50.1";
constexpr std::string_view kLeftOut = kLeftOutSuffix;
constexpr std::size_t kQuotedMaxChars = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, then nothing or the line end.
bool OnlyBlanksAndLineEnd(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) {
    ++i;
  }
  rest.remove_prefix(i);
  return rest.empty() || rest == "\n" || rest == "\r\n";
}

// Fills `number` from `field`; the fault, if any, without its text.
PointFault ReadField(std::string_view field, DecimalValue& number, std::size_t& length) {
  std::size_t consumed = 0;
  number = ReadDecimalValue(field, consumed);
  if (consumed == 0) {
    return PointFault::noNumber;
  }
  const std::string_view rest = field.substr(consumed);
  if (!OnlyBlanksAndLineEnd(rest)) {
    // In "-5,20" the number ends after "-5" and the rest is ",20", a decimal comma. In "5, 20" a
    // blank follows the comma, which counts as text after the number.
    const bool comma = rest.size() >= 2 && rest[0] == ',' && IsDigit(rest[1]);
    return comma ? PointFault::decimalComma : PointFault::textAfterNumber;
  }
  // Checked before the size, since an infinity would pass the test against 1e45 and reach
  // WriteFixedSix.
  if (!std::isfinite(number.value)) {
    return PointFault::notFinite;
  }
  // Below 1e45 the text cannot be longer than kFixedSixCharsBelow1e45.
  static_assert(kFixedSixCharsBelow1e45 <= kValueMaxChars);
  // The limit is (255 - 26) / 4 = 57 characters: 50 integer digits, the point and six decimals
  // just fit, and a minus sign costs one digit. Only numbers this large are written out to be
  // measured.
  if (!number.shortForm && std::fabs(number.value) >= 1e45) {
    char scratch[kFixedSixMaxChars];
    length = static_cast<std::size_t>(WriteFixedSix(scratch, number.value) - scratch);
    if (length > kValueMaxChars) {
      return PointFault::tooLong;
    }
  }
  return PointFault::none;
}

}  // namespace

std::string Quoted(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return "\"\"";
  }
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() > kQuotedMaxChars) {
    return "\"" + std::string(text.substr(0, kQuotedMaxChars)) + "...\"";
  }
  return "\"" + std::string(text) + "\"";
}

PointLine ReadPointLine(std::string_view line) {
  PointLine point;
  // Comes before the separator check: "#1;2" has a ';' and would otherwise be reported as a
  // longitude that is not a number. Only spaces are skipped here, not tabs.
  const std::size_t wordStart = line.find_first_not_of(' ');
  if (wordStart != std::string_view::npos && line[wordStart] == '#') {
    point.fault = PointFault::hashWithoutSpace;
    point.faultText = line;
    return point;
  }
  if (line.find(';') == std::string_view::npos) {
    point.fault = PointFault::noSeparator;
    point.faultText = line;
    return point;
  }
  const PointFields fields = SplitPointFields(line);
  point.fault = ReadField(fields.x, point.x, point.faultLength);
  point.faultText = fields.x;
  if (point.fault == PointFault::none) {
    point.fault = ReadField(fields.y, point.y, point.faultLength);
    point.faultText = fields.y;
    // Set before the outcome is looked at; the block below clears it when the latitude is good
    // too.
    point.faultInLatitude = true;
  }
  if (point.fault == PointFault::none) {
    point.faultText = {};
    point.faultInLatitude = false;
  }
  return point;
}

std::string DescribePointFault(const PointLine& point) {
  const std::string field = point.faultInLatitude ? "latitude" : "longitude";
  const std::string text = Quoted(point.faultText);
  switch (point.fault) {
    case PointFault::hashWithoutSpace:
      return text + " is read as a point line, since a group line is '#' followed by a space" + std::string(kLeftOut);
    case PointFault::noSeparator:
      return "point line without ';' has no second number (" + std::string(kFormatHint) + ")" + std::string(kLeftOut);
    case PointFault::noNumber:
      // Quoted gives a bare pair of quotes only for an empty or blank field, so ";50" is told that
      // its longitude is missing and "abc;50" that it is not a number.
      if (text == "\"\"") {
        return "the " + field + " is missing (" + std::string(kFormatHint) + ")" + std::string(kLeftOut);
      }
      return "the " + field + " " + text + " is not a number (" + std::string(kFormatHint) + ")" +
             std::string(kLeftOut);
    case PointFault::decimalComma: {
      // The first comma of the field follows its number directly.
      std::string withPoint(point.faultText);
      // No other comma changes: "1,2,3" is answered with "1.2,3".
      withPoint[withPoint.find(',')] = '.';
      return "the " + field + " " + text + " has a decimal comma; numbers take a decimal point (" + Quoted(withPoint) +
             ")" + std::string(kLeftOut);
    }
    case PointFault::textAfterNumber:
      return "the " + field + " " + text + " has text after its number" + std::string(kLeftOut);
    case PointFault::notFinite:
      return "the " + field + " " + text + " is not a finite number" + std::string(kLeftOut);
    case PointFault::tooLong:
      return "the " + field + " " + text + " is too large: with six decimals it takes " +
             std::to_string(point.faultLength) + " characters, more than the " + std::to_string(kValueMaxChars) +
             " that let four of them fit a header line of " + std::to_string(kRewrittenLineMaxChars) +
             std::string(kLeftOut);
    // Callers pass a point with a fault, so this case only completes the switch.
    case PointFault::none:
      break;
  }
  return "no fault";
}

}  // namespace linesetconv
