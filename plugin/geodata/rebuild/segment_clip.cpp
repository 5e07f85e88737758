#include "geodata/rebuild/segment_clip.h"

#include <algorithm>
#include <utility>

namespace {

// The crossing of a bound lies on the segment, so its moving coordinate lies
// between those of the two end points. When the segment's extent along the
// other axis is so small that the slope overflows to an infinity (or
// underflows to 0), the slope formula lands far off the segment, or at an
// infinity that a later pass turns into a bound the segment never reaches;
// such a value is brought back into the segment's own range. Every result
// the formula gives inside that range, the usual case, is kept as it is, and
// a NaN stays a NaN for the next pass to reject.
double WithinSpan(double value, double a, double b) { return std::clamp(value, std::min(a, b), std::max(a, b)); }

}  // namespace

bool ClipSegmentWithCodes(GeoPoint& p0, GeoPoint& p1, OutCode code0, OutCode code1, double xmin, double ymin,
                          double xmax, double ymax, ClipTraceWriter& trace) {
  // The segments the first pass decides, most edges of a rebuild: the same
  // trace line and result as the loop below gives them.
  const FirstPass first = FirstPassOf(p0, p1, code0, code1);
  if (first != FirstPass::kUndecided) {
    trace.Line(p0, p1, FirstPassSlope(p0, p1));
    return first == FirstPass::kAccepted;
  }
  // The slope as of the last pass that computed one; a segment vertical
  // from the start traces 0.00.
  double m = 0.0;
  for (int pass = 1;; ++pass) {
    OutCode c0 = code0;
    OutCode c1 = code1;
    if (pass > 1) {
      c0 = ComputeOutCode(p0, xmin, ymin, xmax, ymax);
      c1 = ComputeOutCode(p1, xmin, ymin, xmax, ymax);
    }
    bool finished = false;
    bool accepted = false;
    if (HasNaN(p0) || HasNaN(p1)) {
      finished = true;
    } else if ((c0 | c1) == 0) {
      accepted = true;
      finished = true;
    } else if ((c0 & c1) != 0 || pass == kMaxClipPasses) {
      finished = true;
    } else if (c0 == 0) {
      std::swap(p0, p1);
      std::swap(c0, c1);
    }
    if (p0.x != p1.x) {
      m = (p1.y - p0.y) / (p1.x - p0.x);
    }
    trace.Line(p0, p1, m);
    if (finished) {
      return accepted;
    }
    // One bound per pass, the first side bit of c0 in the order left,
    // right, below, above. Left and right steps only happen with p1 across
    // that x bound, so p0.x != p1.x and m is this pass's slope.
    if ((c0 & kOutLeft) != 0) {
      p0.y = WithinSpan((xmin - p0.x) * m + p0.y, p0.y, p1.y);
      p0.x = xmin;
    } else if ((c0 & kOutRight) != 0) {
      p0.y = WithinSpan((xmax - p0.x) * m + p0.y, p0.y, p1.y);
      p0.x = xmax;
    } else if ((c0 & kOutBelow) != 0) {
      if (p0.x != p1.x) {
        p0.x = WithinSpan((ymin - p0.y) / m + p0.x, p0.x, p1.x);
      }
      p0.y = ymin;
    } else {
      if (p0.x != p1.x) {
        p0.x = WithinSpan((ymax - p0.y) / m + p0.x, p0.x, p1.x);
      }
      p0.y = ymax;
    }
  }
}
