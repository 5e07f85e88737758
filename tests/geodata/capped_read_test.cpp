// The loader under short reads, as a network share or a FUSE file system
// gives them: with every read capped at 1, 511 or 4,000 bytes, each file
// loads into records bit for bit those of a load with whole reads. A read
// that returns less than asked for is not the end of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capped_read_probe.h"
#include "geodata/line_set/line_set.h"
#include "geodata_fixtures.h"

namespace {

using tolvern_test::CapLineSetReads;
using tolvern_test::LineSetReads;

// Uncaps the reads however the test ends.
class CappedReads {
 public:
  explicit CappedReads(std::size_t bytes) { CapLineSetReads(bytes); }
  ~CappedReads() { CapLineSetReads(0); }
  CappedReads(const CappedReads&) = delete;
  CappedReads& operator=(const CappedReads&) = delete;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameSet(const LineSet& want, const LineSet& got) {
  ASSERT_EQ(got.segmentCount, want.segmentCount);
  EXPECT_EQ(got.chunkCount, want.chunkCount);
  EXPECT_EQ(got.chunkSize, want.chunkSize);
  EXPECT_EQ(got.redrawThreshold, want.redrawThreshold);
  for (std::uint32_t r = 0; r < want.segmentCount; ++r) {
    const LineSegment& a = want.segments[r];
    const LineSegment& b = got.segments[r];
    ASSERT_EQ(b.id, a.id) << "record " << r;
    ASSERT_TRUE(SameBits(a.minX, b.minX) && SameBits(a.minY, b.minY) && SameBits(a.maxX, b.maxX) &&
                SameBits(a.maxY, b.maxY))
        << "record " << r;
    ASSERT_EQ(b.pointCount, a.pointCount) << "record " << r;
    if (a.pointCount > 0) {
      ASSERT_EQ(std::memcmp(a.points, b.points, a.pointCount * sizeof(GeoPoint)), 0) << "record " << r;
    }
  }
}

// A line set of several blocks: the converter's form, other spellings of
// numbers, lines longer than a piece, carriage returns, and a text that
// ends inside the points of its last polyline.
std::string ManyBlocks(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> degrees(-179.0, 179.0);
  const int polylines = 900;
  std::string text = "\xEF\xBB\xBF" + std::to_string(polylines) + " 7 45\r\n";
  char line[128];
  for (int k = 0; k < polylines; ++k) {
    const int points = 1 + static_cast<int>(random() % 60);
    std::snprintf(line, sizeof line, "%d %.6f %.6f %.6f %.6f %d\n", k, degrees(random), degrees(random) / 2,
                  degrees(random), degrees(random) / 2, k == polylines - 1 ? points + 40 : points);
    text += line;
    for (int p = 0; p < points; ++p) {
      switch (random() % 8) {
        case 0:
          std::snprintf(line, sizeof line, "  %g   %.3e\r\n", degrees(random), degrees(random));
          break;
        case 1:
          text += std::string(600, ' ');  // a piece of spaces, then the line's own rest
          std::snprintf(line, sizeof line, "%.6f %.6f\n", degrees(random), degrees(random));
          break;
        default:
          std::snprintf(line, sizeof line, "%.6f %.6f\n", degrees(random), degrees(random) / 2);
      }
      text += line;
    }
  }
  return text;
}

TEST(CappedReads, EveryFileLoadsAsWithWholeReads) {
  std::vector<std::string> texts{ManyBlocks(3), ManyBlocks(4)};
  for (const auto& entry : std::filesystem::directory_iterator(HOSTILE_LINESETS_DIR)) {
    if (entry.path().extension() == ".dat") {
      FILE* file = std::fopen(entry.path().c_str(), "rb");
      ASSERT_NE(file, nullptr);
      std::string text;
      char block[65536];
      for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        text.append(block, got);
      }
      std::fclose(file);
      texts.push_back(text);
    }
  }
  ASSERT_GT(texts.size(), 10u);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    SCOPED_TRACE("text " + std::to_string(t) + " of " + std::to_string(texts[t].size()) + " bytes");
    FixtureFile file(texts[t]);
    const std::size_t readsBeforeWhole = LineSetReads();
    OwnedLineSet whole(file.path());
    ASSERT_TRUE(whole.loaded());
    const std::size_t wholeReads = LineSetReads() - readsBeforeWhole;
    for (const std::size_t cap : {std::size_t{1}, std::size_t{511}, std::size_t{4000}}) {
      SCOPED_TRACE("reads of at most " + std::to_string(cap) + " bytes");
      const std::size_t readsBefore = LineSetReads();
      const CappedReads capped(cap);
      OwnedLineSet shortReads(file.path());
      ASSERT_TRUE(shortReads.loaded());
      ExpectSameSet(whole.set(), shortReads.set());
      if (cap == 1 && texts[t].size() > 1) {
        EXPECT_GT(LineSetReads() - readsBefore, wholeReads) << "the cap was in force";
      }
    }
  }
}

}  // namespace
