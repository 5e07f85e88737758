/*
 * Packs the points and edge slopes of a line set in two passes over its polylines: the first adds
 * up the points to size the arrays, the second fills them through one running index. Polylines of
 * 3 and 2 points thus start at entries 0 and 3, in arrays of 6.
 */
#include "geodata/point_texts.h"

#include "geodata/fixed_format.h"
#include "geodata/geo_alloc.h"
#include "geodata/segment_clip.h"

void PointTexts::Build(const LineSegment* segments, std::uint32_t count) {
  Release();
  std::size_t points = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    points += segments[k].points != nullptr ? std::size_t{segments[k].pointCount} : 0;
  }
  // One entry more than the points, so that even a set without points has
  // blocks and Of stays valid.
  pointCount_ = points + 1;
  // Set before the allocations, so that Release after a failed one gets the sizes asked for.
  polylines_ = count;
  firstPoint_ = AllocateGeoArray<std::size_t>(count);
  pointsInBox_ = AllocateGeoArray<std::uint8_t>(count);
  points_ = AllocateGeoArray<std::uint32_t>(pointCount_);
  slopes_ = AllocateGeoArray<std::uint16_t>(pointCount_);
  if ((count > 0 && (firstPoint_ == nullptr || pointsInBox_ == nullptr)) || points_ == nullptr || slopes_ == nullptr) {
    Release();
    return;
  }
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    const LineSegment& s = segments[k];
    firstPoint_[k] = at;
    // Null points with a count above 0 leave 0 here, so Of gives no texts for that polyline.
    pointsInBox_[k] = s.pointCount == 0 ? 1 : 0;
    const GeoPoint* const p = s.points;
    if (p == nullptr) {
      continue;
    }
    const std::uint32_t n = s.pointCount;
    bool within = true;
    for (std::uint32_t j = 0; j < n; ++j) {
      within &= (p[j].x >= s.minX) & (p[j].x <= s.maxX) & (p[j].y >= s.minY) & (p[j].y <= s.maxY);
      points_[at] = fixed_format_detail::PackFixed2Point(p[j]);
      // The last point starts no edge, but its entry keeps both arrays on the same index.
      slopes_[at] = j + 1 < n ? fixed_format_detail::PackFixed2Slope(FirstPassSlope(p[j], p[j + 1]))
                              : fixed_format_detail::kUnpackedSlope;
      ++at;
    }
    pointsInBox_[k] = within ? 1 : 0;
  }
}

void PointTexts::Release() {
  ReleaseGeoArray(points_, pointCount_);
  ReleaseGeoArray(slopes_, pointCount_);
  ReleaseGeoArray(firstPoint_, polylines_);
  ReleaseGeoArray(pointsInBox_, polylines_);
  pointCount_ = 0;
  polylines_ = 0;
}
