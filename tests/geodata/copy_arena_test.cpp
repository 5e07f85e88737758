// The rebuild's arena for copies: every range it hands out is its own and
// keeps its contents until all are given back, whatever mix of short and
// long copies a rebuild makes; the blocks one rebuild filled serve the next
// without new allocations, and no more are kept; a failed allocation costs
// only the copy.
#include "geodata/rebuild/copy_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "geo_heap_probe.h"
#include "geodata/line_set/geo_alloc.h"

using tolvern_test::FailGeoAllocationsAfter;
using tolvern_test::GeoBytesHeld;

namespace {

struct Taken {
  GeoPoint* points;
  std::uint32_t count;
};

// Fills each range with values of its own and checks that none was
// overwritten by a later one.
void ExpectRangesKeptApart(const std::vector<Taken>& taken) {
  for (std::size_t k = 0; k < taken.size(); ++k) {
    for (std::uint32_t p = 0; p < taken[k].count; ++p) {
      ASSERT_EQ(taken[k].points[p].x, static_cast<double>(k)) << "range " << k << " point " << p;
      ASSERT_EQ(taken[k].points[p].y, static_cast<double>(p)) << "range " << k << " point " << p;
    }
  }
  std::vector<std::pair<const GeoPoint*, const GeoPoint*>> spans;
  for (const Taken& t : taken) {
    spans.emplace_back(t.points, t.points + t.count);
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t k = 1; k < spans.size(); ++k) {
    ASSERT_LE(spans[k - 1].second, spans[k].first) << "two ranges overlap";
  }
}

TEST(CopyArena, RangesOfEveryLengthStayApartUntilReleased) {
  const std::size_t heldBefore = GeoBytesHeld();
  {
    CopyArena arena;
    std::mt19937 random(41);
    // Mostly short copies, some longer than a block's quarter or a block.
    std::uniform_int_distribution<std::uint32_t> shortCount(1, 300);
    std::uniform_int_distribution<std::uint32_t> longCount(CopyArena::kBlockPoints / 4, CopyArena::kBlockPoints * 3);
    for (int round = 0; round < 3; ++round) {
      std::vector<Taken> taken;
      for (int k = 0; k < 400; ++k) {
        const std::uint32_t count = k % 37 == 5 ? longCount(random) : shortCount(random);
        GeoPoint* points = arena.Take(count);
        ASSERT_NE(points, nullptr);
        for (std::uint32_t p = 0; p < count; ++p) {
          points[p] = GeoPoint{static_cast<double>(taken.size()), static_cast<double>(p)};
        }
        taken.push_back({points, count});
      }
      ExpectRangesKeptApart(taken);
      std::size_t points = 0;
      for (const Taken& t : taken) {
        points += t.count;
      }
      // A block is given up only when the next copy does not fit it, and long
      // copies take their own: far less than a block per copy.
      const std::size_t held = GeoBytesHeld() - heldBefore;
      EXPECT_LT(held, 2 * points * sizeof(GeoPoint) + 4 * CopyArena::kBlockPoints * sizeof(GeoPoint));
      arena.ReleaseAll();
      EXPECT_LE(GeoBytesHeld() - heldBefore, held) << "only blocks this round filled are kept";
    }
  }
  EXPECT_EQ(GeoBytesHeld(), heldBefore);
}

constexpr std::size_t kBlockBytes = CopyArena::kBlockPoints * sizeof(GeoPoint);

// Short copies that fill `blocks` blocks exactly.
void TakeBlocksFull(CopyArena& arena, std::size_t blocks) {
  constexpr auto kPerCopy = static_cast<std::uint32_t>(CopyArena::kBlockPoints / 8);
  for (std::size_t k = 0; k < blocks * 8; ++k) {
    ASSERT_NE(arena.Take(kPerCopy), nullptr) << "copy " << k;
  }
}

TEST(CopyArena, TheBlocksOfOneRebuildServeTheNextAndNoMoreAreKept) {
  const std::size_t heldBefore = GeoBytesHeld();
  {
    CopyArena arena;
    TakeBlocksFull(arena, 5);
    const std::size_t fiveBlocks = GeoBytesHeld() - heldBefore;
    ASSERT_GE(fiveBlocks, 5 * kBlockBytes);
    arena.ReleaseAll();
    EXPECT_EQ(GeoBytesHeld() - heldBefore, fiveBlocks) << "kept for the next rebuild";

    // The same rebuild again needs no allocation at all.
    FailGeoAllocationsAfter(0);
    TakeBlocksFull(arena, 5);
    FailGeoAllocationsAfter(-1);
    EXPECT_EQ(GeoBytesHeld() - heldBefore, fiveBlocks);
    arena.ReleaseAll();

    // A smaller rebuild: the four blocks it left untouched go at the next
    // release, and its one block stays.
    TakeBlocksFull(arena, 1);
    arena.ReleaseAll();
    EXPECT_LT(GeoBytesHeld() - heldBefore, 2 * kBlockBytes);
    EXPECT_GE(GeoBytesHeld() - heldBefore, kBlockBytes);

    // A long copy's own block is not kept, nor the kept block that this
    // rebuild did not take.
    ASSERT_NE(arena.Take(static_cast<std::uint32_t>(3 * CopyArena::kBlockPoints)), nullptr);
    arena.ReleaseAll();
    EXPECT_EQ(GeoBytesHeld(), heldBefore);
  }
  EXPECT_EQ(GeoBytesHeld(), heldBefore) << "the arena gives back everything when it goes";
}

TEST(CopyArena, NoPointsAndNoMemoryGiveNull) {
  const std::size_t heldBefore = GeoBytesHeld();
  {
    CopyArena arena;
    EXPECT_EQ(arena.Take(0), nullptr);
    EXPECT_EQ(GeoBytesHeld(), heldBefore);
    GeoPoint* first = arena.Take(10);
    ASSERT_NE(first, nullptr);
    FailGeoAllocationsAfter(0);
    // Room left in the block still serves; a long copy, or a short one once
    // the block is full, needs a block and fails.
    EXPECT_EQ(arena.Take(CopyArena::kBlockPoints), nullptr);
    constexpr auto kQuarter = static_cast<std::uint32_t>(CopyArena::kBlockPoints / 4);
    std::uint32_t left = static_cast<std::uint32_t>(CopyArena::kBlockPoints) - 10;
    while (left >= kQuarter) {
      EXPECT_NE(arena.Take(kQuarter), nullptr);
      left -= kQuarter;
    }
    EXPECT_NE(arena.Take(left), nullptr);
    EXPECT_EQ(arena.Take(1), nullptr);
    FailGeoAllocationsAfter(-1);
    EXPECT_NE(arena.Take(1), nullptr);
    EXPECT_NE(arena.Take(CopyArena::kBlockPoints), nullptr);
  }
  EXPECT_EQ(GeoBytesHeld(), heldBefore);
}

}  // namespace
