// Kept trace texts give back what was kept for the polyline asked for and
// nothing for any other (a polyline sharing its slot, one kept before every
// text was dropped), fill their block again from its start once every
// text is dropped, drop them as a rebuild starts only when the rebuild
// before used less than half of them, and keep nothing more once full
// until the next rebuild.
#include "geodata/trace/kept_trace_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

std::string TextOf(const KeptTraceTexts::Text& text) {
  return text.bytes != nullptr ? std::string(text.bytes, text.size) : std::string("(none)");
}

// Keeps `text` after the texts kept when it fits before End, else from the
// block's start once every text is dropped, else not at all.
bool Keep(KeptTraceTexts& kept, std::uint32_t k, const std::string& text) {
  char* room = kept.Room();
  if (room == nullptr) {
    return false;
  }
  if (room + text.size() > kept.End()) {
    kept.DropAll();
    room = kept.Room();
    if (room + text.size() > kept.End()) {
      return false;
    }
  }
  std::memcpy(room, text.data(), text.size());
  kept.Keep(k, room + text.size());
  return true;
}

TEST(KeptTraceTexts, GivesBackWhatWasKeptForThatPolylineOnly) {
  KeptTraceTexts kept;
  kept.Build(10, 1000);
  EXPECT_EQ(TextOf(kept.Find(3)), "(none)");
  ASSERT_TRUE(Keep(kept, 3, "1.00 2.00 3.00 4.00 m=1.00\n"));
  ASSERT_TRUE(Keep(kept, 4, "5.00 6.00 7.00 8.00 m=1.00\n"));
  EXPECT_EQ(TextOf(kept.Find(3)), "1.00 2.00 3.00 4.00 m=1.00\n");
  EXPECT_EQ(TextOf(kept.Find(4)), "5.00 6.00 7.00 8.00 m=1.00\n");
  EXPECT_EQ(kept.Find(3).bytes + kept.Find(3).size, kept.Find(4).bytes) << "kept one after another";
  EXPECT_EQ(TextOf(kept.Find(5)), "(none)");
  // 16 slots for 10 polylines: 3 + 16 shares polyline 3's slot.
  EXPECT_EQ(TextOf(kept.Find(19)), "(none)");
  ASSERT_TRUE(Keep(kept, 19, "x\n"));
  EXPECT_EQ(TextOf(kept.Find(19)), "x\n");
  EXPECT_EQ(TextOf(kept.Find(3)), "(none)");
}

TEST(KeptTraceTexts, OnceEveryTextIsDroppedTheBlockFillsFromItsStart) {
  KeptTraceTexts kept;
  kept.Build(4, 100);
  char* const start = kept.Room();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(kept.End(), start + 100);
  ASSERT_TRUE(Keep(kept, 0, std::string(60, 'a')));
  EXPECT_EQ(kept.Room(), start + 60);
  EXPECT_FALSE(Keep(kept, 3, std::string(101, 'z')));
  EXPECT_EQ(TextOf(kept.Find(3)), "(none)");
  ASSERT_TRUE(Keep(kept, 0, std::string(60, 'a')));
  ASSERT_TRUE(Keep(kept, 1, std::string(41, 'b')));
  EXPECT_EQ(TextOf(kept.Find(0)), "(none)");
  EXPECT_EQ(TextOf(kept.Find(1)), std::string(41, 'b'));
  EXPECT_EQ(kept.Find(1).bytes, start);
  ASSERT_TRUE(Keep(kept, 2, std::string(59, 'c')));
  EXPECT_EQ(TextOf(kept.Find(1)), std::string(41, 'b'));
  EXPECT_EQ(TextOf(kept.Find(2)), std::string(59, 'c'));
  kept.DropAll();
  EXPECT_EQ(kept.Room(), start);
  EXPECT_EQ(TextOf(kept.Find(1)), "(none)");
  EXPECT_EQ(TextOf(kept.Find(2)), "(none)");
}

TEST(KeptTraceTexts, ARebuildDropsThemOnlyWhenTheOneBeforeUsedLessThanHalf) {
  KeptTraceTexts kept;
  kept.Build(8, 1000);
  char* const start = kept.Room();
  kept.StartRebuild();
  ASSERT_TRUE(Keep(kept, 0, std::string(100, 'a')));
  ASSERT_TRUE(Keep(kept, 1, std::string(100, 'b')));
  kept.StartRebuild();  // all kept by the rebuild before
  EXPECT_EQ(TextOf(kept.Use(0)), std::string(100, 'a'));
  kept.StartRebuild();  // half used
  EXPECT_EQ(TextOf(kept.Find(0)), std::string(100, 'a'));
  EXPECT_EQ(TextOf(kept.Use(1)), std::string(100, 'b'));
  ASSERT_TRUE(Keep(kept, 2, std::string(99, 'c')));
  kept.StartRebuild();  // 199 of 299 used
  EXPECT_EQ(TextOf(kept.Find(1)), std::string(100, 'b'));
  EXPECT_EQ(TextOf(kept.Use(2)), std::string(99, 'c'));
  EXPECT_EQ(TextOf(kept.Use(7)), "(none)");
  kept.StartRebuild();  // 99 of 299 used: dropped
  EXPECT_EQ(kept.Room(), start);
  EXPECT_EQ(TextOf(kept.Find(0)), "(none)");
  EXPECT_EQ(TextOf(kept.Find(2)), "(none)");
  ASSERT_TRUE(Keep(kept, 3, std::string(10, 'd')));
  kept.MarkFull();
  EXPECT_EQ(kept.Room(), nullptr);
  EXPECT_EQ(TextOf(kept.Use(3)), std::string(10, 'd'));
  kept.StartRebuild();
  EXPECT_EQ(kept.Room(), start + 10);
}

TEST(KeptTraceTexts, KeepsNothingWithoutRoomOrPolylines) {
  KeptTraceTexts none;
  EXPECT_EQ(TextOf(none.Find(0)), "(none)");
  EXPECT_EQ(none.Room(), nullptr);
  none.Build(0, 1000);
  EXPECT_EQ(none.Room(), nullptr);
  none.Build(5, 0);
  EXPECT_EQ(none.Room(), nullptr);
  EXPECT_EQ(TextOf(none.Find(0)), "(none)");
}

// Against a simple reference: a map of what was kept since the last drop,
// each slot's latest polyline only.
TEST(KeptTraceTexts, ManyTextsReadAsASimpleReferenceHoldsThem) {
  std::mt19937 random(7);
  KeptTraceTexts kept;
  constexpr std::uint32_t kPolylines = 50;         // 64 slots
  kept.Build(kPolylines * 3, 5000);                // 256 slots for 150 polylines
  std::map<std::uint32_t, std::string> reference;  // by slot
  std::size_t used = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::uint32_t k = random() % (kPolylines * 8);
    const std::string text(1 + random() % 300, static_cast<char>('a' + round % 26));
    if (used + text.size() > 5000) {  // Keep drops every text
      reference.clear();
      used = 0;
    }
    ASSERT_TRUE(Keep(kept, k, text));
    used += text.size();
    reference[k % 256] = std::to_string(k) + ":" + text;
    const std::uint32_t asked = random() % (kPolylines * 8);
    const auto found = reference.find(asked % 256);
    const std::string want = found != reference.end() && found->second.rfind(std::to_string(asked) + ":", 0) == 0
                                 ? found->second.substr(std::to_string(asked).size() + 1)
                                 : "(none)";
    ASSERT_EQ(TextOf(kept.Find(asked)), want) << round;
  }
}

}  // namespace
