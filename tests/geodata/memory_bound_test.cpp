// The host's memory is bounded by the file: whatever a line-set file
// holds, the records and points kept take at most HostBytesAllowed of its
// size, and while it is read the arrays' room is at most half as much
// again (records are given room before their points are known). A file whose lines are mostly blank, or hold fewer
// fields than their kind uses, is refused and leaves the layer empty, with
// one line on the trace's stream that says so; a file whose every line
// holds its fields loads as before, however short its numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "geo_heap_probe.h"
#include "geodata/line_set/line_set.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata_fixtures.h"

namespace {

using tolvern_test::TakeGeoBytesPeak;

std::string Repeated(const std::string& line, std::size_t times) {
  std::string text;
  text.reserve(line.size() * times);
  for (std::size_t k = 0; k < times; ++k) {
    text += line;
  }
  return text;
}

struct BoundCase {
  const char* what;
  std::string text;
  LineSetResult expected;
  std::uint32_t records;  // kept when read
};

TEST(MemoryBound, WhatAFileHoldsBoundsWhatItTakes) {
  constexpr std::size_t kLines = 400000;
  // clang-format off
  const BoundCase cases[] = {
      {"blank lines announced as polylines", "400000 1 30\n" + Repeated("\n", kLines), LineSetResult::kRefused, 0},
      {"lines of spaces announced as polylines", "400000 1 30\n" + Repeated("   \r\n", kLines), LineSetResult::kRefused, 0},
      {"one-field lines announced as polylines", "400000 1 30\n" + Repeated("7\n", kLines), LineSetResult::kRefused, 0},
      {"blank lines announced as points", "1 1 30\n0 0 0 1 1 400000\n" + Repeated("\n", kLines), LineSetResult::kRefused, 0},
      {"far more polylines announced than a short file holds", "400000 1 30\n1 0 0 1 1 100000\n" + Repeated("1.25 2.5\n", 100000), LineSetResult::kRefused, 0},
      {"polyline headers of single digits", "400000 1 30\n" + Repeated("0 0 0 0 0 0\n", kLines), LineSetResult::kRefused, 0},
      {"short polyline headers", "400000 1 30\n" + Repeated("0 0 0 0 0 00\n", kLines), LineSetResult::kRead, 400000},
      {"the shortest whole point lines", "1 1 30\n0 0 0 9 9 400000\n" + Repeated("12 34\n", kLines), LineSetResult::kRead, 1},
      {"the converter's form", "1 1 30\n0 -5.200000 50.100000 -4.900000 50.400000 400000\n" + Repeated("-5.012345 50.254321\n", kLines), LineSetResult::kRead, 1},
      {"a short file within the allowance", "1000 1 30\n", LineSetResult::kRead, 1000},
  };
  // clang-format on
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureFile file(c.text);
    const std::size_t heldBefore = tolvern_test::GeoBytesHeld();
    TakeGeoBytesPeak();
    OwnedLineSet set(file.path());
    const std::size_t peak = TakeGeoBytesPeak() - heldBefore;
    ASSERT_EQ(set.result(), c.expected);
    EXPECT_LE(tolvern_test::GeoBytesHeld() - heldBefore, HostBytesAllowed(c.text.size())) << "once read";
    EXPECT_LE(peak, HostBytesAllowed(c.text.size()) / 2 * 3) << "while the file is read";
    EXPECT_EQ(set.set().segmentCount, c.records);
    if (c.expected == LineSetResult::kRefused) {
      EXPECT_EQ(set.set().segments, nullptr);
      EXPECT_EQ(set.set().chunkSize, 0u);
      EXPECT_EQ(set.set().redrawThreshold, 30);
    }
  }
}

TEST(MemoryBound, ARefusedSetLeavesTheLayerEmptyAndSaysSo) {
  FixtureFile file("400000 3 45\n" + Repeated("\n", 400000));
  std::FILE* trace = std::tmpfile();
  ASSERT_NE(trace, nullptr);
  {
    LineLayer layer(file.path(), trace);
    EXPECT_TRUE(layer.loaded) << "the file opened";
    EXPECT_EQ(layer.segmentCount, 0u);
    EXPECT_EQ(layer.chunkCount, 3u);
    EXPECT_EQ(layer.redrawThreshold, 45);
    EXPECT_EQ(layer.RebuildStep(Corner(-180.0, -90.0), Corner(180.0, 90.0), 0.0), 3.0);
    EXPECT_EQ(layer.visible.lineCount, 0);
  }
  std::fflush(trace);
  std::rewind(trace);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, trace), nullptr);
  EXPECT_EQ(std::string(line), std::string(file.path()) +
                                   ": line set refused: its records would take more than 5 bytes of memory for each "
                                   "byte of the file (lines mostly blank, or fewer fields than they need); no line of "
                                   "it is shown\n");
  EXPECT_EQ(std::fgets(line, sizeof line, trace), nullptr) << "one line, and no trace of a rebuild";
  std::fclose(trace);
}

}  // namespace
