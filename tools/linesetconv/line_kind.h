// What each line of the converter's input is.
#pragma once

#include <string_view>

namespace linesetconv {

enum class LineKind {
  // The first word, splitting at spaces, is "#"; a line end (LF or CR LF)
  // is not part of the word. Opens a group.
  group,
  // Any other line with a ';': x before the first ';', y after it.
  point,
  // Nothing but spaces and the line end. Carries no data; left out.
  blank,
  // Text but no ';', so no second number. Reported and left out.
  pointWithoutSeparator,
  // A NUL byte anywhere in the line: not text, whatever else it holds.
  // Reported and left out.
  holdsNul,
};

// `line` is a piece as read, its line end included.
LineKind ClassifyLine(std::string_view line);

struct PointFields {
  std::string_view x;  // text before the first ';'
  std::string_view y;  // text after it, up to a second ';' or the end
};

// The two fields of a line that ClassifyLine found to be a point line.
PointFields SplitPointFields(std::string_view line);

}  // namespace linesetconv
