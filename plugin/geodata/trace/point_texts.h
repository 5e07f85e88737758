// The trace's form of every point and edge of a line set, worked out once
// at load, for the polylines a rebuild copies whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/line_set/geo_types.h"
#include "geodata/trace/packed_fixed2.h"

// The packed texts of one polyline: for point j, `points[j]` as
// PackFixed2 gives its coordinates, and for the edge from point j to point
// j + 1, `slopes[j]` as PackFixed2 gives FirstPassSlope of its two points
// (packed_fixed2.h, first_pass.h), kNotPacked where the slope has no packed
// text. Both null for a polyline that cannot be copied whole (below), or
// when none are held.
struct PolylineTexts {
  const PackedPoint* points;
  const PackedFixed2* slopes;
};

// Nearly every trace line of a rebuild at the wider ranges is an edge of a
// polyline wholly in view, accepted unmoved: its four coordinates are
// points of the set and its slope that of two of them, all the same in
// every rebuild. Writing them from these texts skips working out their
// rounded hundredths, and the slope's division, again each time. Costs 6
// bytes a point.
//
// Such a polyline is copied whole only when every point lies within the box
// its file gives (which is not computed from the points, and which a NaN
// point fails): a view box holding that box then holds every point. It
// also needs every point's coordinates packed, and no point at (0.0, 0.0),
// which a copy could not tell from the gap marker: its copy then has no
// gap. Build notes that for each polyline in the same pass over the
// points, and a polyline without the note has no texts.
class PointTexts {
 public:
  PointTexts() = default;
  PointTexts(const PointTexts&) = delete;
  PointTexts& operator=(const PointTexts&) = delete;
  ~PointTexts() { Release(); }

  // Works out the texts of every point and edge of the `count` polylines;
  // without memory for them, holds none.
  void Build(const LineSegment* segments, std::uint32_t count);
  void Release();

  // Polyline k's texts, null when it cannot be copied whole.
  PolylineTexts Of(std::uint32_t k) const {
    if (points_ == nullptr || copiesWhole_[k] == 0) {
      return {nullptr, nullptr};
    }
    return {points_ + firstPoint_[k], slopes_ + firstPoint_[k]};
  }

  // Polyline k's texts whether or not it can be copied whole, for the edges
  // of a clipped copy that the first pass decides: a coordinate without a
  // packed text is kNotPacked. Null when none are held or the polyline has
  // no points.
  PolylineTexts OfClipped(std::uint32_t k) const {
    if (points_ == nullptr || segmentHasPoints_[k] == 0) {
      return {nullptr, nullptr};
    }
    return {points_ + firstPoint_[k], slopes_ + firstPoint_[k]};
  }

 private:
  PackedPoint* points_ = nullptr;
  PackedFixed2* slopes_ = nullptr;  // one a point: the last of each polyline is no edge's
  std::size_t pointCount_ = 0;
  std::size_t* firstPoint_ = nullptr;         // for each polyline, where its entries start
  std::uint8_t* copiesWhole_ = nullptr;       // for each polyline, 1 when it can be copied whole
  std::uint8_t* segmentHasPoints_ = nullptr;  // for each polyline, 1 when its points have entries
  std::uint32_t polylines_ = 0;
};
