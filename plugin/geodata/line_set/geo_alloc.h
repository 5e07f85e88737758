// Every block the line data owns (polyline records, their points, the
// visible lines and their copies) comes from here, so that one place guards
// the size arithmetic; the memory itself comes through the seam of
// geo_heap.h, where a test can count it or make it fail.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `count` elements of `elementSize` bytes, not initialised; null
// when `count` is 0, when the byte size does not fit std::size_t (on a 32-bit
// host 268435457 points of 16 bytes would otherwise wrap to 16 bytes), or
// when memory runs out. Never throws.
void* AllocateGeoBlock(std::size_t count, std::size_t elementSize);

// Gives back a block from AllocateGeoBlock with the same count and element
// size; null is accepted and ignored.
void ReleaseGeoBlock(void* block, std::size_t count, std::size_t elementSize);

// The block from AllocateGeoBlock of `count` elements given room for
// `newCount` (above 0), its first elements kept; null, with the block as it
// was, when the byte size does not fit or memory runs out.
void* ResizeGeoBlock(void* block, std::size_t count, std::size_t newCount, std::size_t elementSize);

// Typed forms for the plain records of the line data. The records are
// implicit-lifetime types, so the raw block holds them once written.
template <typename T>
T* AllocateGeoArray(std::size_t count) {
  return static_cast<T*>(AllocateGeoBlock(count, sizeof(T)));
}

template <typename T>
T* ResizeGeoArray(T* block, std::size_t count, std::size_t newCount) {
  return static_cast<T*>(ResizeGeoBlock(block, count, newCount, sizeof(T)));
}

template <typename T>
void ReleaseGeoArray(T*& block, std::size_t count) {
  ReleaseGeoBlock(block, count, sizeof(T));
  block = nullptr;
}
