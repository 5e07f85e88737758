// The trace's form of every point of a line set, worked out once at load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/geo_types.h"

// For each point of each polyline, the point packed as PackFixed2Point
// gives it (fixed_format.h): nearly every trace line of a rebuild is a
// polyline's edge accepted unmoved, whose four coordinates are points of
// the set, and writing them from these words skips working out their
// hundredths again in every rebuild. Costs 4 bytes a point.
class PointTexts {
 public:
  PointTexts() = default;
  PointTexts(const PointTexts&) = delete;
  PointTexts& operator=(const PointTexts&) = delete;
  ~PointTexts() { Release(); }

  // Works out the words of every point of the `count` polylines; without
  // memory for them, holds none.
  void Build(const LineSegment* segments, std::uint32_t count);
  void Release();

  // The words of polyline k's points, or null when none are held.
  const std::uint32_t* Of(std::uint32_t k) const { return words_ != nullptr ? words_ + firstWord_[k] : nullptr; }

 private:
  std::uint32_t* words_ = nullptr;
  std::size_t wordCount_ = 0;
  std::size_t* firstWord_ = nullptr;  // for each polyline, where its words start
  std::uint32_t polylines_ = 0;
};
