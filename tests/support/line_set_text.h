// The text of a line-set file as the plug-in reads it: a header line with
// the polyline count, the chunk count and the redraw threshold, then per
// polyline its number, bounding box and point count, and its points.
// Numbers are written with enough digits to read back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geodata/line_set/geo_types.h"

namespace tolvern_test {

// A polyline of a line-set file with the box its header states, which a
// test may make disagree with the points.
struct LineSetPolyline {
  std::int32_t id;
  double minX, minY, maxX, maxY;
  std::vector<GeoPoint> points;
};

// The example of the format: two polylines, one chunk, threshold 30, a
// file the loader reads exactly as written.
inline constexpr const char kTwoPolylineLineSet[] =
    "2 1 30\n"
    "1 -5.2 50.1 -4.9 50.4 3\n"
    "-5.2 50.1\n"
    "-5.0 50.4\n"
    "-4.9 50.2\n"
    "0 10.0 53.5 10.5 53.5 2\n"
    "10.0 53.5\n"
    "10.5 53.5\n";

std::string LineSetText(std::int32_t chunkCount, std::int32_t redrawThreshold,
                        const std::vector<LineSetPolyline>& polylines);

// A polyline whose box is the bounding box of its points (all zero when it
// has none).
LineSetPolyline PolylineThrough(std::int32_t id, const std::vector<GeoPoint>& points);

// PolylineThrough for each point list, numbered from 0 in order.
std::vector<LineSetPolyline> PolylinesThrough(const std::vector<std::vector<GeoPoint>>& pointLists);

}  // namespace tolvern_test
