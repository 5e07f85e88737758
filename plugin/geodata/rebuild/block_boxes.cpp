#include "geodata/rebuild/block_boxes.h"

#include <new>

#include "geodata/line_set/geo_alloc.h"

void BlockBoxes::Build(const LineSegment* segments, std::uint32_t count) {
  Release();
  const std::size_t blocks = (std::size_t{count} + kPolylinesPerBlock - 1) / kPolylinesPerBlock;
  boxes_ = AllocateGeoArray<GeoBox>(blocks);
  if (boxes_ == nullptr) {
    return;
  }
  blockCount_ = blocks;
  for (std::size_t b = 0; b < blocks; ++b) {
    GeoBox& box = *new (&boxes_[b]) GeoBox{};
    const std::size_t end = b + 1 < blocks ? (b + 1) * kPolylinesPerBlock : count;
    for (std::size_t k = b * kPolylinesPerBlock; k < end; ++k) {
      const LineSegment& s = segments[k];
      // Comparisons with a NaN are false, so a bound that is not a number
      // leaves the box as it was.
      box.xmin = s.minX < box.xmin ? s.minX : box.xmin;
      box.ymin = s.minY < box.ymin ? s.minY : box.ymin;
      box.xmax = s.maxX > box.xmax ? s.maxX : box.xmax;
      box.ymax = s.maxY > box.ymax ? s.maxY : box.ymax;
    }
  }
}

void BlockBoxes::Release() {
  ReleaseGeoArray(boxes_, blockCount_);
  blockCount_ = 0;
}
