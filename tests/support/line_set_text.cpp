/*
 * Builds the text of a line-set file for tests from polylines held in memory. LineSetText writes
 * each box and number as the polyline states them, while PolylineThrough and PolylinesThrough
 * derive them from bare point lists, so their results can be passed straight to it.
 */
#include "line_set_text.h"

#include <algorithm>
#include <cstdio>

namespace tolvern_test {

namespace {

std::string Exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string LineSetText(std::int32_t chunkCount, std::int32_t redrawThreshold,
                        const std::vector<LineSetPolyline>& polylines) {
  std::string text = std::to_string(polylines.size()) + " " + std::to_string(chunkCount) + " " +
                     std::to_string(redrawThreshold) + "\n";
  for (const LineSetPolyline& line : polylines) {
    text += std::to_string(line.id) + " " + Exact(line.minX) + " " + Exact(line.minY) + " " + Exact(line.maxX) + " " +
            Exact(line.maxY) + " " + std::to_string(line.points.size()) + "\n";
    for (const GeoPoint& p : line.points) {
      text += Exact(p.x) + " " + Exact(p.y) + "\n";
    }
  }
  return text;
}

LineSetPolyline PolylineThrough(std::int32_t id, const std::vector<GeoPoint>& points) {
  LineSetPolyline line{id, 0.0, 0.0, 0.0, 0.0, points};
  // The box starts at the first point, not at zero: for x values 7, 9 and 8, a start at 0 would
  // leave minX at 0 instead of 7.
  if (!points.empty()) {
    line.minX = line.maxX = points[0].x;
    line.minY = line.maxY = points[0].y;
  }
  for (const GeoPoint& p : points) {
    line.minX = std::min(line.minX, p.x);
    line.maxX = std::max(line.maxX, p.x);
    line.minY = std::min(line.minY, p.y);
    line.maxY = std::max(line.maxY, p.y);
  }
  return line;
}

std::vector<LineSetPolyline> PolylinesThrough(const std::vector<std::vector<GeoPoint>>& pointLists) {
  std::vector<LineSetPolyline> lines;
  for (const std::vector<GeoPoint>& points : pointLists) {
    // The size is taken before the push, so the first list gets number 0.
    lines.push_back(PolylineThrough(static_cast<std::int32_t>(lines.size()), points));
  }
  return lines;
}

}  // namespace tolvern_test
