/*
 * Turns element counts into byte sizes for the heap functions, refusing products that would
 * overflow.
 */
#include "geodata/line_set/geo_alloc.h"

#include <cstdint>

#include "geodata/line_set/geo_heap.h"

void* AllocateGeoBlock(std::size_t count, std::size_t elementSize) {
  // Dividing SIZE_MAX tests the product without computing it; the zero test before it keeps the
  // divisor nonzero.
  if (count == 0 || elementSize == 0 || count > SIZE_MAX / elementSize) {
    return nullptr;
  }
  return TakeGeoHeap(count * elementSize);
}

void* ResizeGeoBlock(void* block, std::size_t count, std::size_t newCount, std::size_t elementSize) {
  if (newCount == 0 || elementSize == 0 || newCount > SIZE_MAX / elementSize) {
    return nullptr;
  }
  // The old size needs no check, since allocation already accepted that count.
  return ResizeGeoHeap(block, count * elementSize, newCount * elementSize);
}

void ReleaseGeoBlock(void* block, std::size_t count, std::size_t elementSize) {
  if (block == nullptr) {
    return;
  }
  GiveBackGeoHeap(block, count * elementSize);
}
