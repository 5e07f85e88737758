/*
 * Sizes, clears and frees a fixed block of texts and the slot table that finds them, and decides
 * as a rebuild starts whether the kept texts stay.
 */
#include "geodata/trace/kept_trace_texts.h"

#include <algorithm>

#include "geodata/line_set/geo_alloc.h"

void KeptTraceTexts::Build(std::uint32_t polylines, std::size_t wantedBytes, std::size_t mostBytes) {
  Release();
  const std::size_t bytes = std::min({wantedBytes, mostBytes, kMostBytes});
  if (polylines == 0 || bytes == 0) {
    return;
  }
  std::uint32_t slots = 1;
  // Doubling keeps the count a power of two, which the mask in Find and Keep relies on: 5
  // polylines get 8 slots.
  while (slots < polylines && slots < kMostSlots) {
    slots *= 2;
  }
  block_ = AllocateGeoArray<char>(bytes);
  slots_ = AllocateGeoArray<Slot>(slots);
  blockBytes_ = bytes;
  slotCount_ = slots;
  if (block_ == nullptr || slots_ == nullptr) {
    Release();
    return;
  }
  DropAll();
  std::fill(block_, block_ + bytes, char{0});
}

void KeptTraceTexts::Release() {
  ReleaseGeoArray(block_, blockBytes_);
  ReleaseGeoArray(slots_, slotCount_);
  blockBytes_ = 0;
  slotCount_ = 0;
  used_ = 0;
  usedBytes_ = 0;
  full_ = false;
}

void KeptTraceTexts::StartRebuild() {
  // The subtraction rounds half up: with 5 bytes kept, 2 used drops them and 3 keeps them.
  if (slotCount_ != 0 && usedBytes_ < used_ - used_ / 2) {
    DropAll();
  }
  usedBytes_ = 0;
  full_ = false;
}

void KeptTraceTexts::DropAll() {
  std::fill(slots_, slots_ + slotCount_, Slot{kNone, 0, 0});
  used_ = 0;
  full_ = false;
}
