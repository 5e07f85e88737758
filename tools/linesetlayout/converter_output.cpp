/*
 * Reads the converter's text in one pass and keeps, for each polyline, its box, its point count
 * and the offset at which its points begin. ParseConvertedSet walks the text with LineAt, checks
 * the fields and stops at the first fault. PointAt later goes back to a stored offset and hands
 * out the coordinates as the converter spelled them, so it needs the same text, already parsed.
 * The fields are views into that text and hold only while it stays in place unchanged.
 */
#include "converter_output.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace linesetlayout {

namespace {

// The fields of one line, split at spaces and tabs; a carriage return
// before the line feed belongs to the line end.
struct Line {
  std::vector<std::string_view> fields;
  std::size_t next = 0;  // offset of the next line
};

// An offset at the end of the text gives no fields and a `next` equal to the size. In "7 8\r\n" at
// offset 0 the fields are "7" and "8", and `next` is 5.
Line LineAt(const std::string& text, std::size_t offset) {
  Line line;
  std::size_t end = text.find('\n', offset);
  line.next = end == std::string::npos ? text.size() : end + 1;
  if (end == std::string::npos) {
    end = text.size();
  }
  if (end > offset && text[end - 1] == '\r') {
    --end;
  }
  std::size_t k = offset;
  while (k < end) {
    while (k < end && (text[k] == ' ' || text[k] == '\t')) {
      ++k;
    }
    const std::size_t start = k;
    while (k < end && text[k] != ' ' && text[k] != '\t') {
      ++k;
    }
    if (k > start) {
      line.fields.emplace_back(text.data() + start, k - start);
    }
  }
  return line;
}

// from_chars takes no leading blank or plus sign, and it must reach the end of the field, so "12x"
// is refused, as are "-1" and 4294967296, which overflows 32 bits.
bool ReadCount(std::string_view field, std::uint32_t& value) {
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value);
  return !field.empty() && result.ec == std::errc{} && result.ptr == end;
}

std::string At(std::size_t lineNumber) { return "line " + std::to_string(lineNumber) + ": "; }

// The line as it reads, without its line end.
std::string Quoted(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  constexpr std::size_t kShown = 60;
  return "'" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...'" : "'");
}

}  // namespace

// from_chars reads "inf" and "nan" as numbers, so isfinite is needed to refuse them. `value` may
// have changed even when the result is false: "1.5x" stores 1.5 first.
bool ReadNumber(std::string_view field, double& value) {
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value);
  return !field.empty() && result.ec == std::errc{} && result.ptr == end && std::isfinite(value);
}

std::vector<PolylineRecord> ConvertedSet::Records() const {
  std::vector<PolylineRecord> records;
  records.reserve(polylines.size());
  for (const ConvertedPolyline& polyline : polylines) {
    records.push_back(polyline.record);
  }
  return records;
}

PointText PointAt(const std::string& text, std::size_t offset) {
  const Line line = LineAt(text, offset);
  return PointText{line.fields.at(0), line.fields.at(1), line.next};
}

// On failure `set` holds the text and the polylines read so far, so a caller must go by the
// result.
bool ParseConvertedSet(std::string text, ConvertedSet& set, std::string& error) {
  set.text = std::move(text);
  set.polylines.clear();
  // The parameter has been moved from, so the text is read from the set from here on.
  const std::string& t = set.text;
  std::size_t offset = 0;
  std::size_t lineNumber = 1;
  Line line = LineAt(t, offset);
  std::uint32_t announced = 0;
  if (t.empty() || line.fields.size() != 1 || !ReadCount(line.fields[0], announced)) {
    error = "line 1: the first line is not a polyline count";
    return false;
  }
  offset = line.next;
  while (offset < t.size()) {
    ++lineNumber;
    line = LineAt(t, offset);
    const std::size_t header = lineNumber;
    // A blank line has no fields and is refused here too, even at the end of the file.
    if (line.fields.size() != 6) {
      error = At(lineNumber) + "expected a polyline header 'number minX minY maxX maxY count', got " +
              Quoted(std::string_view(t).substr(offset, line.next - offset));
      return false;
    }
    ConvertedPolyline polyline{};
    double* box[] = {&polyline.record.minX, &polyline.record.minY, &polyline.record.maxX, &polyline.record.maxY};
    double number = 0.0;
    // The first field only has to be a number; its value is not kept.
    bool read = ReadNumber(line.fields[0], number);
    for (std::size_t k = 0; k < 4; ++k) {
      read = read && ReadNumber(line.fields[k + 1], *box[k]);
    }
    if (!read || !ReadCount(line.fields[5], polyline.record.pointCount) || polyline.record.pointCount == 0) {
      error = At(lineNumber) + "the polyline header needs five numbers and a point count of 1 or more, got " +
              Quoted(std::string_view(t).substr(offset, line.next - offset));
      return false;
    }
    offset = line.next;
    polyline.firstPoint = offset;
    for (std::uint32_t k = 0; k < polyline.record.pointCount; ++k) {
      if (offset >= t.size()) {
        error = At(header) + "the polyline announces " + std::to_string(polyline.record.pointCount) +
                " points, but the file ends after " + std::to_string(k);
        return false;
      }
      ++lineNumber;
      line = LineAt(t, offset);
      double x = 0.0;
      double y = 0.0;
      // The coordinates are parsed only to prove that they are numbers; the kept text still holds
      // their digits.
      if (line.fields.size() != 2 || !ReadNumber(line.fields[0], x) || !ReadNumber(line.fields[1], y)) {
        error = At(lineNumber) + "expected a point 'x y' (point " + std::to_string(k + 1) + " of " +
                std::to_string(polyline.record.pointCount) + " of the polyline at line " + std::to_string(header) +
                "), got " + Quoted(std::string_view(t).substr(offset, line.next - offset));
        return false;
      }
      offset = line.next;
    }
    set.polylines.push_back(polyline);
  }
  if (set.polylines.size() != announced) {
    error = "line 1: the file announces " + std::to_string(announced) + " polylines, but holds " +
            std::to_string(set.polylines.size());
    return false;
  }
  // A polyline may be cut into two pieces, and twice this limit, 4294967294, still fits a 32-bit
  // count.
  if (set.polylines.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
    error = "the file holds more polylines than a line set can";
    return false;
  }
  return true;
}

}  // namespace linesetlayout
