#include "geodata/trace/point_texts.h"

#include <emmintrin.h>

#include "geodata/line_set/geo_alloc.h"
#include "geodata/trace/first_pass.h"

void PointTexts::Build(const LineSegment* segments, std::uint32_t count) {
  Release();
  std::size_t points = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    points += segments[k].points != nullptr ? std::size_t{segments[k].pointCount} : 0;
  }
  // One entry more than the points, so that even a set without points has
  // blocks and Of stays valid.
  pointCount_ = points + 1;
  polylines_ = count;
  firstPoint_ = AllocateGeoArray<std::size_t>(count);
  copiesWhole_ = AllocateGeoArray<std::uint8_t>(count);
  segmentHasPoints_ = AllocateGeoArray<std::uint8_t>(count);
  points_ = AllocateGeoArray<PackedPoint>(pointCount_);
  slopes_ = AllocateGeoArray<PackedFixed2>(pointCount_);
  if ((count > 0 && (firstPoint_ == nullptr || copiesWhole_ == nullptr || segmentHasPoints_ == nullptr)) ||
      points_ == nullptr || slopes_ == nullptr) {
    Release();
    return;
  }
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    const LineSegment& s = segments[k];
    firstPoint_[k] = at;
    copiesWhole_[k] = s.pointCount == 0 ? 1 : 0;
    segmentHasPoints_[k] = s.points != nullptr && s.pointCount > 0 ? 1 : 0;
    const GeoPoint* const p = s.points;
    if (p == nullptr) {
      continue;
    }
    const std::uint32_t n = s.pointCount;
    // Locals, so that the 32-bit build keeps them in registers rather than
    // loading them again through `this` for every point.
    PackedPoint* const pointsOut = points_ + at;
    PackedFixed2* const slopesOut = slopes_ + at;
    // Both coordinates tested against the box at once: a lane stays set
    // while every point lies within the box in it (a NaN fails both tests).
    const __m128d boxLow = _mm_set_pd(s.minY, s.minX);
    const __m128d boxHigh = _mm_set_pd(s.maxY, s.maxX);
    __m128d inBox = _mm_castsi128_pd(_mm_set1_epi32(-1));
    bool whole = true;
    for (std::uint32_t j = 0; j < n; ++j) {
      const GeoPoint point = p[j];
      const __m128d xy = _mm_loadu_pd(&p[j].x);
      inBox = _mm_and_pd(inBox, _mm_and_pd(_mm_cmple_pd(boxLow, xy), _mm_cmple_pd(xy, boxHigh)));
      const PackedPoint texts{PackFixed2(point.x), PackFixed2(point.y)};
      whole &= HasPackedTexts(texts);
      // The gap marker packs as 0.00 or -0.00 in both coordinates, which
      // have no bit outside kPackedFixed2Limit: only such texts need the
      // comparison of the point itself.
      if (((texts.x | texts.y) & ~kPackedFixed2Limit) == 0) {
        whole &= !IsGapMarker(point);
      }
      pointsOut[j] = texts;
      slopesOut[j] = j + 1 < n ? PackFixed2(FirstPassSlope(point, p[j + 1])) : kNotPacked;
    }
    at += n;
    whole &= _mm_movemask_pd(inBox) == 3;
    copiesWhole_[k] = whole ? 1 : 0;
  }
}

void PointTexts::Release() {
  ReleaseGeoArray(points_, pointCount_);
  ReleaseGeoArray(slopes_, pointCount_);
  ReleaseGeoArray(firstPoint_, polylines_);
  ReleaseGeoArray(copiesWhole_, polylines_);
  ReleaseGeoArray(segmentHasPoints_, polylines_);
  pointCount_ = 0;
  polylines_ = 0;
}
