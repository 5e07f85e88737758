// The heap under the line data's allocator (geo_alloc.h), a seam of its
// own: the plug-in links geo_heap.cpp, the C heap, and a test program may
// link its own definitions of these three instead, to count the bytes held or
// to make an allocation fail. geo_heap.cpp defines nothing else, so a
// program that defines both never links it.
#pragma once

#include <cstddef>

// `bytes` (above 0) of memory, or null when there is none. Never throws.
void* TakeGeoHeap(std::size_t bytes);

// Gives back a block from TakeGeoHeap of `bytes`; never null.
void GiveBackGeoHeap(void* block, std::size_t bytes);

// The block from TakeGeoHeap of `bytes` made `newBytes` long (above 0), its
// first bytes kept, moved if need be; null, with the block as it was, when
// there is no memory. A large block grows without being copied where the
// C library can remap it.
void* ResizeGeoHeap(void* block, std::size_t bytes, std::size_t newBytes);
