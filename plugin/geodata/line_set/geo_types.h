// Points and polylines of the line-set data, in geographic degrees.
#pragma once

#include <cstdint>
#include <limits>

struct GeoPoint {
  double x;  // longitude, degrees, east positive
  double y;  // latitude, degrees, north positive
};

// A point at (0.0, 0.0) in a clipped copy marks a gap: no segment that ends
// there is drawn.
inline bool IsGapMarker(const GeoPoint& point) { return point.x == 0.0 && point.y == 0.0; }

// A box in degrees, from (xmin, ymin) to (xmax, ymax); empty as made.
struct GeoBox {
  double xmin = std::numeric_limits<double>::infinity();
  double ymin = std::numeric_limits<double>::infinity();
  double xmax = -std::numeric_limits<double>::infinity();
  double ymax = -std::numeric_limits<double>::infinity();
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
