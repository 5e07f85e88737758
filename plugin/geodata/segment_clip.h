// Cutting one straight segment to the map's view box, in degrees, worked in
// place on its two end points (Cohen-Sutherland). Every pass of the clipping
// loop writes a trace line (clip_trace.h).
#pragma once

#include <cstdint>

#include "geodata/geo_types.h"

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

// Whether the clipper decides p0-p1 in its first pass, moving neither
// point: both ends beyond one side of the box (rejected), or both inside
// or on its edge and both numbers (accepted, when (code0 | code1) is 0).
// That pass writes one trace line, of the two points and FirstPassSlope.
inline bool DecidesInFirstPass(GeoPoint p0, GeoPoint p1, OutCode code0, OutCode code1) {
  return (code0 & code1) != 0 || ((code0 | code1) == 0 && !HasNaN(p0) && !HasNaN(p1));
}

// The slope the first pass traces; 0 for a vertical segment, for which no
// slope is computed.
inline double FirstPassSlope(GeoPoint p0, GeoPoint p1) { return p0.x != p1.x ? (p1.y - p0.y) / (p1.x - p0.x) : 0.0; }

// Passes after which a segment that is still undecided is rejected. A
// finite segment against a finite box decides within six passes; the bound
// only stops rounding from trading one side bit for another without end.
constexpr int kMaxClipPasses = 32;

// Clips p0-p1 to the box (xmin <= xmax and ymin <= ymax, not checked) and
// returns true when part of it lies in the box, with both points then on
// the box or inside it. The points may come back exchanged: an edge from
// inside to outside returns its crossing point in p0 and its inside end in
// p1. After a rejection their contents carry no meaning. A pass that meets
// a coordinate that is not a number rejects the segment, and so does pass
// kMaxClipPasses if it has not decided, so every call ends.
bool ClipSegmentToBox(GeoPoint& p0, GeoPoint& p1, double xmin, double ymin, double xmax, double ymax);

// ClipSegmentToBox for a caller that knows the codes of both points as they
// stand (code0 that of p0, code1 that of p1), so that a polyline's points
// are coded once each rather than once for each edge they end. Same trace
// lines, result and points.
bool ClipSegmentWithCodes(GeoPoint& p0, GeoPoint& p1, OutCode code0, OutCode code1, double xmin, double ymin,
                          double xmax, double ymax);
