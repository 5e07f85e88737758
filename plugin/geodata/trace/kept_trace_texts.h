// The trace text of polylines copied whole, kept from one rebuild to the
// next: in flight one rebuild follows another over much the same view, and
// a polyline copied whole writes the same lines every time (its points and
// their packed texts never change after load), so a later rebuild copies
// the bytes instead of assembling every line again.
//
// The texts lie one after another in one block of fixed size, in the order
// they were kept (a rebuild's scan order, so that the texts of polylines
// that follow each other in a scan mostly follow each other in the block,
// and are copied as one); a polyline finds its text through a slot of a
// table indexed by its number modulo the table's size. Two polylines may
// share a slot: the slot names its polyline, and the later takes it. A
// text that does not fit is not kept (the block is then full until the
// next rebuild), and a rebuild that used less than half of the texts kept
// drops them all as it starts, so that the block follows a view that
// moves, while a view whose texts take more than the block keeps the
// texts of its first polylines instead of filling the block again and
// again. The memory is bounded whatever the set: the block and the table,
// taken at load, and never more.
#pragma once

#include <cstddef>
#include <cstdint>

class KeptTraceTexts {
 public:
  KeptTraceTexts() = default;
  KeptTraceTexts(const KeptTraceTexts&) = delete;
  KeptTraceTexts& operator=(const KeptTraceTexts&) = delete;
  ~KeptTraceTexts() { Release(); }

  // The most a block holds, and the most slots.
  static constexpr std::size_t kMostBytes = std::size_t{4} << 20;
  static constexpr std::uint32_t kMostSlots = std::uint32_t{1} << 17;

  // Room for the texts of `polylines` polylines that together take at most
  // `wantedBytes`: a block of the smaller of that and `mostBytes` (at most
  // kMostBytes), and a slot for every polyline up to kMostSlots. Without
  // memory for them, keeps nothing. The block's pages are touched here, so
  // that no rebuild faults them in during a frame.
  void Build(std::uint32_t polylines, std::size_t wantedBytes, std::size_t mostBytes = kMostBytes);
  void Release();

  struct Text {
    const char* bytes;  // null: none kept
    std::size_t size;
  };

  // The text kept for polyline k. Its bytes stay as they are until
  // DropAll.
  Text Find(std::uint32_t k) const {
    if (slotCount_ == 0) {
      return {nullptr, 0};
    }
    const Slot& slot = slots_[k & (slotCount_ - 1)];
    if (slot.polyline != k) {
      return {nullptr, 0};
    }
    return {block_ + slot.offset, slot.size};
  }

  // Find, for a rebuild that writes the text found.
  Text Use(std::uint32_t k) {
    const Text text = Find(k);
    usedBytes_ += text.size;
    return text;
  }

  // Where the next text goes, null when none are kept or the block is full
  // (MarkFull). Nothing is stored at or past End.
  char* Room() const { return slotCount_ != 0 && !full_ ? block_ + used_ : nullptr; }
  const char* End() const { return block_ + blockBytes_; }

  // Keeps the text of polyline k written at Room up to `end`.
  void Keep(std::uint32_t k, const char* end) {
    const auto size = static_cast<std::size_t>(end - (block_ + used_));
    slots_[k & (slotCount_ - 1)] = Slot{k, static_cast<std::uint32_t>(used_), static_cast<std::uint32_t>(size)};
    used_ += size;
    usedBytes_ += size;
  }

  // No more texts are kept until the next rebuild.
  void MarkFull() { full_ = true; }

  // At the start of a rebuild: drops every text when the rebuild before
  // used less than half of the bytes kept.
  void StartRebuild();

  // Drops every text kept: Room is then the block's start.
  void DropAll();

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // no polyline
  struct Slot {
    std::uint32_t polyline;
    std::uint32_t offset;  // of its text in the block
    std::uint32_t size;
  };

  char* block_ = nullptr;
  std::size_t blockBytes_ = 0;
  std::size_t used_ = 0;       // the texts lie in [0, used_)
  std::size_t usedBytes_ = 0;  // of the texts found or kept since the rebuild started
  bool full_ = false;
  Slot* slots_ = nullptr;
  std::uint32_t slotCount_ = 0;  // a power of two, or 0
};
