/*
 * Turns a position record into a view, then answers two questions with it. PointsSureToBeDrawn
 * picks the data points a frame must paint, and PixelOf gives their pixels with the truncation
 * included. NearDataLines marks the pixels a frame may paint, working from untruncated positions
 * and a tolerance instead. The scale and the clip box come from one range factor, so both answers
 * have to be given the same view.
 */
#include "map_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kArcSecondsPerDegree = 3600.0;
constexpr double kWestFrom = 648000.0;
constexpr double kFullCircle = 1296000.0;
constexpr double kRangeMargin = 0.004999999888241291;  // 0.005 in single precision, widened

struct PixelPoint {
  double x, y;  // window pixels, before truncation
};

// Same formula as PixelOf without the cut to whole pixels. Latitude is subtracted because rows
// grow downwards: at a scale of 20, a point 0.5 degrees north of the centre gets y = 90.
PixelPoint Exact(GeoPoint p, const MapView& view) {
  return PixelPoint{100.0 + view.scale * (p.x - view.centreLongitude),
                    100.0 - view.scale * (p.y - view.centreLatitude)};
}

bool Inside(GeoPoint p, const MapView& view, double margin) {
  return p.x > view.xmin + margin && p.x < view.xmax - margin && p.y > view.ymin + margin && p.y < view.ymax - margin;
}

// Where the edge a-b crosses the four lines of the box, within the box.
void AddBoxCrossings(GeoPoint a, GeoPoint b, const MapView& view, std::vector<GeoPoint>& out) {
  // Interpolation can put a crossing a rounding error outside the side it was solved for; without
  // this slack it would be dropped.
  const double eps = 1e-9;
  auto add = [&](double t) {
    if (t < 0.0 || t > 1.0) {
      return;
    }
    const GeoPoint c{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    if (c.x >= view.xmin - eps && c.x <= view.xmax + eps && c.y >= view.ymin - eps && c.y <= view.ymax + eps) {
      out.push_back(c);
    }
  };
  // An edge parallel to a pair of sides has no single crossing with them, and the division would
  // be by zero. Otherwise t is the fraction along the edge: from x = 0 to 4 with xmin = 1, t is
  // 0.25.
  if (b.x != a.x) {
    add((view.xmin - a.x) / (b.x - a.x));
    add((view.xmax - a.x) / (b.x - a.x));
  }
  if (b.y != a.y) {
    add((view.ymin - a.y) / (b.y - a.y));
    add((view.ymax - a.y) / (b.y - a.y));
  }
}

double DistanceToSegment(double px, double py, PixelPoint a, PixelPoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  // A repeated point gives a segment of no length, where t = 0 measures the distance to a. The
  // clamp below makes pixels beyond an end measure to that end, not to the endless line.
  double t = lengthSquared > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

void MarkNear(PixelMask& mask, PixelPoint a, PixelPoint b, double tolerance) {
  // Limits the test to the segment's box widened by the tolerance and cut to the window. For x
  // from 10.3 to 12.6 and a tolerance of 2, the columns tried are 9 to 14.
  const double lowX = std::max(std::min(a.x, b.x) - tolerance, 0.0);
  const double highX = std::min(std::max(a.x, b.x) + tolerance, static_cast<double>(PixelMask::kSize - 1));
  const double lowY = std::max(std::min(a.y, b.y) - tolerance, 0.0);
  const double highY = std::min(std::max(a.y, b.y) + tolerance, static_cast<double>(PixelMask::kSize - 1));
  // A segment wholly to one side of the window leaves a lower limit above its upper one. Leaving
  // here also keeps far-off values out of the integer casts below.
  if (lowX > highX || lowY > highY) {
    return;
  }
  for (auto y = static_cast<std::int32_t>(std::ceil(lowY)); y <= static_cast<std::int32_t>(highY); ++y) {
    for (auto x = static_cast<std::int32_t>(std::ceil(lowX)); x <= static_cast<std::int32_t>(highX); ++x) {
      if (DistanceToSegment(x, y, a, b) <= tolerance) {
        mask.set(x, y);
      }
    }
  }
}

// An edge can reach the window only if its box meets the view box widened
// by the window's margin around it.
bool NearView(GeoPoint a, GeoPoint b, const MapView& view) {
  // In degrees. At a range factor of 5 the box reaches 4 degrees from the centre and the window
  // about 5.
  const double reach = 1.0;
  return std::max(a.x, b.x) > view.xmin - reach && std::min(a.x, b.x) < view.xmax + reach &&
         std::max(a.y, b.y) > view.ymin - reach && std::min(a.y, b.y) < view.ymax + reach;
}

}  // namespace

MapView MapViewAt(const host_abi::OwnPosition& own, double rangeFactor) {
  MapView view;
  // A longitude of 1278000 becomes (1278000 - 1296000) / 3600 = -5, that is 5 degrees west.
  view.centreLongitude = own.longitude < kWestFrom ? own.longitude / kArcSecondsPerDegree
                                                   : (own.longitude - kFullCircle) / kArcSecondsPerDegree;
  view.centreLatitude = own.latitude / kArcSecondsPerDegree;
  view.scale = 100.0 / (rangeFactor + kRangeMargin);
  const double reach = 0.8 * rangeFactor;
  view.xmin = view.centreLongitude - reach;
  view.xmax = view.centreLongitude + reach;
  view.ymin = view.centreLatitude - reach;
  view.ymax = view.centreLatitude + reach;
  return view;
}

Pixel PixelOf(GeoPoint point, const MapView& view) {
  // The offset is truncated before it is applied to 100, and the order matters: 9.6 pixels north
  // gives row 91, while truncating 90.4 would give 90.
  return Pixel{100 + static_cast<std::int32_t>(std::trunc(view.scale * (point.x - view.centreLongitude))),
               100 - static_cast<std::int32_t>(std::trunc(view.scale * (point.y - view.centreLatitude)))};
}

std::vector<GeoPoint> PointsSureToBeDrawn(const LineSetFile& file, const MapView& view, double marginDegrees) {
  std::vector<GeoPoint> points;
  for (const auto& line : file.polylines) {
    const std::size_t n = line.size();
    for (std::size_t j = 0; n >= 2 && j < n; ++j) {
      const bool last = j + 1 == n;
      // Testing `last` first keeps line[j + 1] from being read past the end.
      if (Inside(line[j], view, marginDegrees) && (last || Inside(line[j + 1], view, marginDegrees))) {
        points.push_back(line[j]);
      }
    }
  }
  return points;
}

bool PixelMask::at(std::int32_t x, std::int32_t y) const {
  return x >= 0 && y >= 0 && x < kSize && y < kSize && flags_[static_cast<std::size_t>(y * kSize + x)];
}

void PixelMask::set(std::int32_t x, std::int32_t y) {
  if (x >= 0 && y >= 0 && x < kSize && y < kSize) {
    flags_[static_cast<std::size_t>(y * kSize + x)] = true;
  }
}

PixelMask NearDataLines(const LineSetFile& file, const MapView& view, double tolerance) {
  PixelMask mask;
  std::vector<GeoPoint> here;
  std::vector<GeoPoint> next;
  for (const auto& line : file.polylines) {
    // Written as j + 1 < size because size - 1 would wrap round for an empty polyline.
    for (std::size_t j = 0; j + 1 < line.size(); ++j) {
      if (!NearView(line[j], line[j + 1], view)) {
        continue;
      }
      MarkNear(mask, Exact(line[j], view), Exact(line[j + 1], view), tolerance);
      if (j + 2 >= line.size()) {
        continue;
      }
      // The stroke from this edge's first slot to the next edge's first slot.
      here.assign(1, line[j]);
      AddBoxCrossings(line[j], line[j + 1], view, here);
      next.assign(1, line[j + 1]);
      AddBoxCrossings(line[j + 1], line[j + 2], view, next);
      // Each list holds its edge's first point and up to four box crossings. Every pairing is
      // marked, since nothing here works out which of them a clipped copy keeps.
      for (const GeoPoint& a : here) {
        for (const GeoPoint& b : next) {
          MarkNear(mask, Exact(a, view), Exact(b, view), tolerance);
        }
      }
    }
  }
  return mask;
}
