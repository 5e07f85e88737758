/*
 * Serves blocks from the C heap, which tracks their sizes itself, so `bytes` goes unused on
 * release and resize.
 */
#include "geodata/line_set/geo_heap.h"

#include <cstdlib>

void* TakeGeoHeap(std::size_t bytes) { return std::malloc(bytes); }

void GiveBackGeoHeap(void* block, std::size_t /*bytes*/) { std::free(block); }

void* ResizeGeoHeap(void* block, std::size_t /*bytes*/, std::size_t newBytes) { return std::realloc(block, newBytes); }
