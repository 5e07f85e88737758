#include "geodata/rebuild/copy_arena.h"

#include <new>

#include "geodata/line_set/geo_alloc.h"

GeoPoint* CopyArena::PointsOf(Block* block) {
  // The points follow the header in the same allocation; GeoPoint is a
  // plain record, so the bytes hold them once written.
  return reinterpret_cast<GeoPoint*>(reinterpret_cast<unsigned char*>(block) + sizeof(Block));
}

CopyArena::Block* CopyArena::NewBlock(std::size_t capacity) {
  if (capacity > (SIZE_MAX - sizeof(Block)) / sizeof(GeoPoint)) {
    return nullptr;
  }
  void* bytes = AllocateGeoBlock(sizeof(Block) + capacity * sizeof(GeoPoint), 1);
  if (bytes == nullptr) {
    return nullptr;
  }
  return new (bytes) Block{nullptr, capacity, 0, 0};
}

GeoPoint* CopyArena::Take(std::uint32_t count) {
  if (count == 0) {
    return nullptr;
  }
  if (current_ != nullptr && current_->capacity - current_->used >= count) {
    GeoPoint* points = PointsOf(current_) + current_->used;
    current_->used += count;
    return points;
  }
  if (count > kBlockPoints / 4) {
    // A long copy gets a block of its own, behind the one being filled, so
    // that the room left in that one is not given up.
    Block* own = NewBlock(count);
    if (own == nullptr) {
      return nullptr;
    }
    own->used = count;
    if (current_ != nullptr) {
      own->next = current_->next;
      current_->next = own;
    } else {
      current_ = own;
    }
    return PointsOf(own);
  }
  Block* fresh = StandardBlock();
  if (fresh == nullptr) {
    return nullptr;
  }
  fresh->next = current_;
  current_ = fresh;
  fresh->used = count;
  return PointsOf(fresh);
}

CopyArena::Block* CopyArena::StandardBlock() {
  if (kept_ == nullptr) {
    return NewBlock(kBlockPoints);
  }
  Block* block = kept_;
  kept_ = block->next;
  block->next = nullptr;
  block->used = 0;
  return block;
}

void CopyArena::ReleaseBlock(Block* block) {
  const std::size_t bytes = sizeof(Block) + block->capacity * sizeof(GeoPoint);
  block->~Block();
  ReleaseGeoBlock(block, bytes, 1);
}

void CopyArena::ReleaseKept() {
  while (kept_ != nullptr) {
    Block* next = kept_->next;
    ReleaseBlock(kept_);
    kept_ = next;
  }
}

void CopyArena::ReleaseAll() {
  // Kept blocks that this rebuild did not take are more than it needed.
  ReleaseKept();
  while (current_ != nullptr) {
    Block* next = current_->next;
    if (current_->capacity == kBlockPoints) {
      current_->next = kept_;
      kept_ = current_;
    } else {
      ReleaseBlock(current_);
    }
    current_ = next;
  }
}

CopyArena::~CopyArena() {
  ReleaseAll();
  ReleaseKept();
}
