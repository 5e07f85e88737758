#include "geodata/line_set/geo_alloc.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::size_t bytesHeld = 0;
std::int32_t successesLeft = -1;

}  // namespace

void* AllocateGeoBlock(std::size_t count, std::size_t elementSize) {
  if (count == 0 || elementSize == 0 || count > SIZE_MAX / elementSize) {
    return nullptr;
  }
  if (successesLeft == 0) {
    return nullptr;
  }
  const std::size_t bytes = count * elementSize;
  void* block = std::malloc(bytes);
  if (block == nullptr) {
    return nullptr;
  }
  if (successesLeft > 0) {
    --successesLeft;
  }
  bytesHeld += bytes;
  return block;
}

void ReleaseGeoBlock(void* block, std::size_t count, std::size_t elementSize) {
  if (block == nullptr) {
    return;
  }
  bytesHeld -= count * elementSize;
  std::free(block);
}

std::size_t GeoBytesHeld() { return bytesHeld; }

void FailGeoAllocationsAfter(std::int32_t successes) { successesLeft = successes; }
