// What the rebuild of a line layer knows of a line set before it clips: each
// polyline's box and point count, and how the file's polylines are shared
// out over the rebuild's steps.
#pragma once

#include <cstdint>

namespace linesetlayout {

// One polyline as the loader keeps it: the box from its header, which alone
// decides whether a rebuild step clips it, and its point count.
struct PolylineRecord {
  double minX, minY, maxX, maxY;
  std::uint32_t pointCount;
};

// The chunk layout from the set header: chunk k's step scans the polylines
// from k x chunkSize on, and the last chunk's also the remainder.
struct ChunkCounts {
  std::uint32_t segmentCount = 0;  // announced in the set header
  std::uint32_t chunkCount = 1;    // as the loader takes it (0 becomes 1)
  std::uint32_t chunkSize = 0;     // segmentCount / chunkCount
};

}  // namespace linesetlayout
