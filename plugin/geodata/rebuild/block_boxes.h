// The box of each run of kPolylinesPerBlock consecutive polylines of a line
// set, so that a rebuild passes over a run wholly outside the view box with
// one box test. The data pipeline lays polylines out so that neighbours in
// the file lie near each other on the globe; over a detailed coast at the
// widest range most runs lie outside the view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/line_set/geo_types.h"
#include "geodata/rebuild/box_meets_view.h"

class BlockBoxes {
 public:
  static constexpr std::uint32_t kPolylinesPerBlock = 32;

  BlockBoxes() = default;
  BlockBoxes(const BlockBoxes&) = delete;
  BlockBoxes& operator=(const BlockBoxes&) = delete;
  ~BlockBoxes() { Release(); }

  // Works out the box of every run of the `count` polylines: the least of
  // their minX and minY and the greatest of their maxX and maxY. A bound
  // that is not a number is left out, as no view box meets a polyline box
  // holding one. Without memory for them, holds none.
  void Build(const LineSegment* segments, std::uint32_t count);
  void Release();

  // False when run `block` (below the count of runs) holds no polyline whose
  // box meets the view box by the rebuild's test, which is strict on every
  // side: then none of its polylines does. True when it may, and when no
  // boxes are held.
  bool MayMeet(std::uint32_t block, double xmin, double ymin, double xmax, double ymax) const {
    if (boxes_ == nullptr) {
      return true;
    }
    const GeoBox& box = boxes_[block];
    return BoxMeetsView(box.xmin, box.ymin, box.xmax, box.ymax, xmin, ymin, xmax, ymax);
  }

 private:
  GeoBox* boxes_ = nullptr;
  std::size_t blockCount_ = 0;
};
