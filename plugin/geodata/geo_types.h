// Points and polylines of the line-set data, in geographic degrees.
#pragma once

#include <cstdint>

struct GeoPoint {
  double x;  // longitude, degrees, east positive
  double y;  // latitude, degrees, north positive
};

// One polyline with the bounding box its file gives (not computed from the
// points). Owns `points`: `pointCount` entries, or null when there are none.
struct LineSegment {
  std::int32_t id;
  double minX;
  double minY;
  double maxX;
  double maxY;
  std::uint32_t pointCount;
  GeoPoint* points;
};
