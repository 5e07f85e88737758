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
};

// The text of a piece as the converter reads it: up to its first NUL
// byte, if it has one, as in a C string holding the piece.
std::string_view LineText(std::string_view piece);

// `line` is a piece's LineText.
LineKind ClassifyLine(std::string_view line);

struct PointFields {
  std::string_view x;  // text before the first ';'
  std::string_view y;  // text after it, up to a second ';' or the end
};

// The two fields of a line that ClassifyLine found to be a point line.
PointFields SplitPointFields(std::string_view line);

}  // namespace linesetconv
