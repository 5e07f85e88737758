/*
 * Sorts a line by its first word and its separators without reading any number, so a point line
 * may still hold fields that are not numeric. The NUL test comes first and overrides every other
 * kind.
 */
#include "line_kind.h"

#include <cstring>

namespace linesetconv {
namespace {

std::string_view WithoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
    // A CR counts as line end only before an LF, so "#" and a lone CR at the end of the text is no
    // group line.
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
    }
  }
  return text;
}

}  // namespace

LineKind ClassifyLine(std::string_view line) {
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
    return LineKind::holdsNul;
  }
  const std::string_view body = WithoutLineEnd(line);
  const std::size_t wordStart = body.find_first_not_of(' ');
  if (wordStart == std::string_view::npos) {
    return LineKind::blank;
  }
  // "  # a" opens a group, while "#5;6" goes on to be a point.
  const bool wordIsHash = body[wordStart] == '#' && (wordStart + 1 == body.size() || body[wordStart + 1] == ' ');
  if (wordIsHash) {
    return LineKind::group;
  }
  if (line.find(';') == std::string_view::npos) {
    return LineKind::pointWithoutSeparator;
  }
  return LineKind::point;
}

PointFields SplitPointFields(std::string_view line) {
  const std::size_t first = line.find(';');
  if (first == std::string_view::npos) {
    return {line, {}};
  }
  // "1;2;3" gives x "1" and y "2"; the rest is dropped.
  const std::string_view afterFirst = line.substr(first + 1);
  return {line.substr(0, first), afterFirst.substr(0, afterFirst.find(';'))};
}

}  // namespace linesetconv
