#include "geodata/point_texts.h"

#include "geodata/fixed_format.h"
#include "geodata/geo_alloc.h"

void PointTexts::Build(const LineSegment* segments, std::uint32_t count) {
  Release();
  std::size_t words = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    words += segments[k].points != nullptr ? std::size_t{segments[k].pointCount} : 0;
  }
  firstWord_ = AllocateGeoArray<std::size_t>(count);
  words_ = AllocateGeoArray<std::uint32_t>(words > 0 ? words : 1);
  polylines_ = count;
  wordCount_ = words > 0 ? words : 1;
  if (firstWord_ == nullptr || words_ == nullptr) {
    Release();
    return;
  }
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    firstWord_[k] = at;
    if (segments[k].points == nullptr) {
      continue;
    }
    for (std::uint32_t j = 0; j < segments[k].pointCount; ++j) {
      words_[at++] = fixed_format_detail::PackFixed2Point(segments[k].points[j]);
    }
  }
}

void PointTexts::Release() {
  ReleaseGeoArray(words_, wordCount_);
  ReleaseGeoArray(firstWord_, polylines_);
  wordCount_ = 0;
  polylines_ = 0;
}
