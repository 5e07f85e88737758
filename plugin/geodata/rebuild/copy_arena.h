// Room for the clipped copies of one rebuild: points are taken from large
// blocks in turn and given back all at once, when the next step given 0.0
// empties the visible set, so a rebuild pays a few allocations instead of
// one per polyline in view and one release each. The blocks a rebuild
// filled are kept for the next one, which then allocates nothing and
// touches no fresh page: in flight one rebuild follows another over much
// the same view, so the memory one rebuild needed is what the next needs,
// and giving it back to the allocator only to fault fresh pages in again
// is work that draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/line_set/geo_types.h"

class CopyArena {
 public:
  CopyArena() = default;
  CopyArena(const CopyArena&) = delete;
  CopyArena& operator=(const CopyArena&) = delete;
  ~CopyArena();

  // Room for `count` points, not initialised, that stays until ReleaseAll;
  // null when count is 0 or memory runs out.
  GeoPoint* Take(std::uint32_t count);

  // Gives back every copy. Blocks of kBlockPoints that were filled stay for
  // the copies of the next rebuild; those kept before and not needed again
  // are released (through geo_alloc.h, like every block of the line data),
  // so the arena keeps no more than the larger of the last two rebuilds.
  // Blocks of a long copy of its own are released at once.
  void ReleaseAll();

  // Points a block holds unless one copy needs more.
  static constexpr std::size_t kBlockPoints = 4096;

 private:
  struct Block {
    Block* next;
    std::size_t capacity;  // points
    std::size_t used;      // points
    std::size_t padding;   // keeps the points after the header on a 16-byte boundary
  };
  static_assert(sizeof(Block) % 16 == 0);

  static GeoPoint* PointsOf(Block* block);
  static Block* NewBlock(std::size_t capacity);
  static void ReleaseBlock(Block* block);
  void ReleaseKept();
  // A block of kBlockPoints: a kept one, else a new one.
  Block* StandardBlock();

  Block* current_ = nullptr;  // the block being filled; the others follow it
  Block* kept_ = nullptr;     // empty blocks of kBlockPoints kept for reuse
};
