// The seam of geo_heap.h for tests: the C heap, counted, failing on request.
#include "geo_heap_probe.h"

#include <cstdlib>

#include "geodata/line_set/geo_heap.h"

namespace {

std::size_t bytesHeld = 0;
std::size_t bytesPeak = 0;

// Only increases pass through here; decreases change the count directly, as they cannot raise the
// peak.
void Held(std::size_t bytes) {
  bytesHeld = bytes;
  bytesPeak = bytesHeld > bytesPeak ? bytesHeld : bytesPeak;
}
std::int32_t successesLeft = -1;

}  // namespace

void* TakeGeoHeap(std::size_t bytes) {
  if (successesLeft == 0) {
    return nullptr;
  }
  void* const block = std::malloc(bytes);
  if (block == nullptr) {
    return nullptr;
  }
  // Counted down only once malloc has succeeded, so a real failure uses up none of the allowance.
  if (successesLeft > 0) {
    --successesLeft;
  }
  Held(bytesHeld + bytes);
  return block;
}

void* ResizeGeoHeap(void* block, std::size_t bytes, std::size_t newBytes) {
  if (successesLeft == 0) {
    return nullptr;
  }
  void* const resized = std::realloc(block, newBytes);
  if (resized == nullptr) {
    return nullptr;
  }
  if (successesLeft > 0) {
    --successesLeft;
  }
  // A block that cannot grow in place lies in memory twice meanwhile.
  Held(bytesHeld + (resized != block ? newBytes : (newBytes > bytes ? newBytes - bytes : 0)));
  // Growing the only block from 100 to 150 bytes leaves 150 held either way, but the peak reaches
  // 250 if it moved and 150 if not. Shrinking it to 60 in place takes off 40.
  bytesHeld -= resized != block ? bytes : (newBytes > bytes ? 0 : bytes - newBytes);
  return resized;
}

// The caller must pass the block's current size: nothing here records it, and a wrong one skews
// every later count.
void GiveBackGeoHeap(void* block, std::size_t bytes) {
  bytesHeld -= bytes;
  std::free(block);
}

namespace tolvern_test {

std::size_t GeoBytesHeld() { return bytesHeld; }

std::size_t TakeGeoBytesPeak() {
  const std::size_t peak = bytesPeak;
  bytesPeak = bytesHeld;
  return peak;
}

void FailGeoAllocationsAfter(std::int32_t successes) { successesLeft = successes; }

}  // namespace tolvern_test
