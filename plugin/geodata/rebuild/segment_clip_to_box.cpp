/*
 * Clips a lone segment for a caller that has no side codes at hand.
 */
#include <cstdio>

#include "geodata/rebuild/segment_clip.h"

bool ClipSegmentToBox(GeoPoint& p0, GeoPoint& p1, double xmin, double ymin, double xmax, double ymax) {
  ClipTraceWriter trace(stdout);
  // The first pass takes these codes as given, so they must match the unmoved points.
  return ClipSegmentWithCodes(p0, p1, ComputeOutCode(p0, xmin, ymin, xmax, ymax),
                              ComputeOutCode(p1, xmin, ymin, xmax, ymax), xmin, ymin, xmax, ymax, trace);
}
