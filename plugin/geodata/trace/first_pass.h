// The first pass of the segment clipper (segment_clip.h), which decides most
// edges of a rebuild without moving a point: the one place that says which
// edges it decides and what its trace line holds. The rebuild's copy loop,
// the clipper and the texts made at load all follow it.
#pragma once

#include <cstdint>

#include "geodata/line_set/geo_types.h"

// Side bits of a point against a box; 0 is inside or on the edge.
using OutCode = std::uint8_t;
constexpr OutCode kOutLeft = 1;   // x < xmin
constexpr OutCode kOutRight = 2;  // x > xmax
constexpr OutCode kOutBelow = 4;  // y < ymin
constexpr OutCode kOutAbove = 8;  // y > ymax

// Inline: a rebuild codes every point of every polyline in view.
inline OutCode ComputeOutCode(GeoPoint p, double xmin, double ymin, double xmax, double ymax) {
  unsigned code = 0;
  code |= p.x < xmin ? kOutLeft : 0U;
  code |= p.x > xmax ? kOutRight : 0U;
  code |= p.y < ymin ? kOutBelow : 0U;
  code |= p.y > ymax ? kOutAbove : 0U;
  return static_cast<OutCode>(code);
}

inline bool HasNaN(GeoPoint p) { return p.x != p.x || p.y != p.y; }

// What the first pass makes of p0-p1, code0 being the code of p0 and code1
// that of p1: both ends beyond one side of the box (rejected), both inside
// or on its edge and both numbers (accepted), or neither, which the later
// passes settle. A decided edge writes one trace line, of its two points
// and FirstPassSlope, and keeps both points where they are.
enum class FirstPass { kUndecided, kRejected, kAccepted };

inline FirstPass FirstPassOf(GeoPoint p0, GeoPoint p1, OutCode code0, OutCode code1) {
  if ((code0 & code1) != 0) {
    return FirstPass::kRejected;
  }
  if ((code0 | code1) == 0 && !HasNaN(p0) && !HasNaN(p1)) {
    return FirstPass::kAccepted;
  }
  return FirstPass::kUndecided;
}

// The slope the first pass traces; 0 for a vertical segment, for which no
// slope is computed.
inline double FirstPassSlope(GeoPoint p0, GeoPoint p1) { return p0.x != p1.x ? (p1.y - p0.y) / (p1.x - p0.x) : 0.0; }
