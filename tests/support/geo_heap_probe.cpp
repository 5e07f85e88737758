// The seam of geo_heap.h for tests: the C heap, counted, failing on request.
#include "geo_heap_probe.h"

#include <cstdlib>

#include "geodata/line_set/geo_heap.h"

namespace {

std::size_t bytesHeld = 0;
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
  if (successesLeft > 0) {
    --successesLeft;
  }
  bytesHeld += bytes;
  return block;
}

void GiveBackGeoHeap(void* block, std::size_t bytes) {
  bytesHeld -= bytes;
  std::free(block);
}

namespace tolvern_test {

std::size_t GeoBytesHeld() { return bytesHeld; }

void FailGeoAllocationsAfter(std::int32_t successes) { successesLeft = successes; }

}  // namespace tolvern_test
