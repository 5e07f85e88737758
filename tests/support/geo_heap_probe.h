// The line data's heap as a test sees it: a program that compiles
// geo_heap_probe.cpp into itself (not through a library, so that it is
// linked in place of the plug-in's geo_heap.cpp) counts the bytes the line
// data holds and can make its allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvern_test {

// Bytes the line data holds now.
std::size_t GeoBytesHeld();

// The most bytes the line data held at once since the last call, which
// starts the next count from what it holds now.
std::size_t TakeGeoBytesPeak();

// After `successes` more successful allocations every further one fails,
// until called again; a negative value (the state at start) never fails.
void FailGeoAllocationsAfter(std::int32_t successes);

}  // namespace tolvern_test
