// The converter's output as the chunk layout reads it: a first line with the
// polyline count, then per polyline a header "number minX minY maxX maxY
// count" and its points "x y", one a line. The text is kept whole: the
// layout writes the points as the converter wrote them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "polyline_record.h"

namespace linesetlayout {

struct ConvertedPolyline {
  PolylineRecord record;   // the header's box and point count
  std::size_t firstPoint;  // offset of the first point line in the text
};

struct ConvertedSet {
  std::string text;
  std::vector<ConvertedPolyline> polylines;  // in input order

  std::vector<PolylineRecord> Records() const;
};

// Reads `text` into `set`. On failure `error` names the line and what is
// wrong with it. Memory grows with the text, not with the counts it holds.
bool ParseConvertedSet(std::string text, ConvertedSet& set, std::string& error);

// The two fields of the point line starting at `offset`, and the offset of
// the line after it; the line has been read by ParseConvertedSet.
struct PointText {
  std::string_view x;
  std::string_view y;
  std::size_t next;
};
PointText PointAt(const std::string& text, std::size_t offset);

// A field as a finite number, the whole field (no sign but "-").
bool ReadNumber(std::string_view field, double& value);

}  // namespace linesetlayout
