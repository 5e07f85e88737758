// The trace's form of every point and edge of a line set, worked out once
// at load, for the polylines a rebuild copies whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/geo_types.h"

// The packed texts of one polyline: for point j, `points[j]` as
// PackFixed2Point gives it, and for the edge from point j to point j + 1,
// `slopes[j]` as PackFixed2Slope gives FirstPassSlope of its two points
// (fixed_format.h, segment_clip.h). Both null for a polyline that cannot be
// copied whole (below), or when none are held.
struct PolylineTexts {
  const std::uint32_t* points;
  const std::uint16_t* slopes;
};

// Nearly every trace line of a rebuild at the wider ranges is an edge of a
// polyline wholly in view, accepted unmoved: its four coordinates are
// points of the set and its slope that of two of them, all the same in
// every rebuild. Writing them from these words skips working out their
// rounded hundredths, and the slope's division, again each time. Costs 6
// bytes a point.
//
// Such a polyline is copied whole only when every point lies within the box
// its file gives (which is not computed from the points, and which a NaN
// point fails): a view box holding that box then holds every point. Build
// notes that for each polyline in the same pass over the points, and a
// polyline without the note has no texts.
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

  // Polyline k's texts, null when its points do not all lie within its box.
  PolylineTexts Of(std::uint32_t k) const {
    if (points_ == nullptr || pointsInBox_[k] == 0) {
      return {nullptr, nullptr};
    }
    return {points_ + firstPoint_[k], slopes_ + firstPoint_[k]};
  }

 private:
  std::uint32_t* points_ = nullptr;
  std::uint16_t* slopes_ = nullptr;  // one a point: the last of each polyline is no edge's
  std::size_t pointCount_ = 0;
  std::size_t* firstPoint_ = nullptr;    // for each polyline, where its entries start
  std::uint8_t* pointsInBox_ = nullptr;  // for each polyline, 1 when every point lies within its box
  std::uint32_t polylines_ = 0;
};
