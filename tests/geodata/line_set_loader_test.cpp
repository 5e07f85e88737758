#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <algorithm>
#include <cstdint>
#include <string>

#include "geo_heap_probe.h"
#include "geodata/line_set/geo_alloc.h"
#include "geodata/rebuild/block_boxes.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata/trace/kept_trace_texts.h"
#include "geodata/trace/packed_fixed2.h"
#include "geodata_fixtures.h"

using tolvern_test::FailGeoAllocationsAfter;
using tolvern_test::GeoBytesHeld;

namespace {

constexpr const char* kTwoPolylines = tolvern_test::kTwoPolylineLineSet;

// Compares exactly, without a tolerance: a coordinate read from text must be the same double the
// compiler makes of the literal.
void ExpectPoint(const GeoPoint& p, double x, double y) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
}

// An ASSERT in here ends only this helper, not the test that called it. The ids 1 and 0 show that
// polylines keep the order of the file and are not sorted by id. The visible set starts with room
// allocated but no lines in it, because only a rebuild step fills it.
void ExpectTwoPolylines(const LineLayer& layer) {
  ASSERT_TRUE(layer.loaded);
  ASSERT_EQ(layer.segmentCount, 2u);
  EXPECT_EQ(layer.chunkCount, 1u);
  EXPECT_EQ(layer.chunkSize, 2u);
  EXPECT_EQ(layer.redrawThreshold, 30);
  const LineSegment& a = layer.segments[0];
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(a.minX, -5.2);
  EXPECT_EQ(a.minY, 50.1);
  EXPECT_EQ(a.maxX, -4.9);
  EXPECT_EQ(a.maxY, 50.4);
  ASSERT_EQ(a.pointCount, 3u);
  ExpectPoint(a.points[0], -5.2, 50.1);
  ExpectPoint(a.points[1], -5.0, 50.4);
  ExpectPoint(a.points[2], -4.9, 50.2);
  const LineSegment& b = layer.segments[1];
  EXPECT_EQ(b.id, 0);
  ASSERT_EQ(b.pointCount, 2u);
  ExpectPoint(b.points[0], 10.0, 53.5);
  ExpectPoint(b.points[1], 10.5, 53.5);
  EXPECT_EQ(layer.visible.lineCount, 0);
  EXPECT_NE(layer.visible.lines, nullptr);
}

// The search resumes behind the inserted text, so a replacement that contains the searched text,
// such as "\n" by "\r\n", is not matched again and the loop ends. The searched text must not be
// empty, since an empty match is found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(LineSetLoad, ReadsPolylinesWithTheirBoxesAsWritten) {
  FixtureFile file(kTwoPolylines);
  LineLayer layer(file.path());
  ExpectTwoPolylines(layer);
}

TEST(LineSetLoad, CrLfLineEndsAndAMissingLastLineFeedReadTheSame) {
  std::string crlf = Replace(kTwoPolylines, "\n", "\r\n");
  FixtureFile withCrLf(crlf);
  ExpectTwoPolylines(LineLayer(withCrLf.path()));
  std::string noLastFeed = kTwoPolylines;
  noLastFeed.pop_back();
  FixtureFile withoutLastFeed(noLastFeed);
  ExpectTwoPolylines(LineLayer(withoutLastFeed.path()));
}

// The inner call lengthens the polyline header that ends in a point count of 3, and the outer one
// adds a third number to a point line. A reader that took fields from the whole text instead of
// line by line would lose its place here.
TEST(LineSetLoad, ExtraFieldsAreIgnored) {
  FixtureFile file(Replace(Replace(kTwoPolylines, " 3\n", " 3 99 x\n"), "-5.0 50.4\n", "-5.0 50.4 7.5\n"));
  ExpectTwoPolylines(LineLayer(file.path()));
}

TEST(LineSetLoad, LinesLongerThan511CharactersArriveAsSeveralLines) {
  // The header's first 511 characters hold the six fields and padding; the
  // rest of that line is read as the polyline's one point line.
  std::string header = "1 0 0 10 10 1";
  // Padding to 511 puts "5.5 6.5" at the first character of the second piece; one space more or
  // less would move the cut and change what the test covers.
  header.resize(511, ' ');
  FixtureFile file("1 1 30\n" + header + "5.5 6.5\n");
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, 1u);
  ASSERT_EQ(layer.segments[0].pointCount, 1u);
  ExpectPoint(layer.segments[0].points[0], 5.5, 6.5);

  // A line of exactly 511 characters and its line feed: the line feed
  // alone is the next line, a point line of no fields.
  std::string point = "1.25 2.5";
  point.resize(511, ' ');
  // The count of 2 is used up by the padded line and the lone line feed, so "3 4" is not read as a
  // point and the second point stays at zero.
  FixtureFile exact("1 1 30\n0 0 0 1 1 2\n" + point + "\n3 4\n");
  LineLayer exactLayer(exact.path());
  ASSERT_EQ(exactLayer.segments[0].pointCount, 2u);
  ExpectPoint(exactLayer.segments[0].points[0], 1.25, 2.5);
  ExpectPoint(exactLayer.segments[0].points[1], 0.0, 0.0);
}

// A first line, or a whole empty file, with the sizes the layer must derive from it.
struct HeaderCase {
  const char* covers;
  std::string text;
  std::uint32_t segmentCount;
  std::uint32_t chunkCount;
  std::uint32_t chunkSize;
  std::int32_t redrawThreshold;
};

class SetHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(SetHeader, SizesTheSet) {
  const HeaderCase& c = GetParam();
  SCOPED_TRACE(c.covers);
  FixtureFile file(c.text);
  LineLayer layer(file.path());
  EXPECT_TRUE(layer.loaded);
  EXPECT_EQ(layer.segmentCount, c.segmentCount);
  EXPECT_EQ(layer.chunkCount, c.chunkCount);
  EXPECT_EQ(layer.chunkSize, c.chunkSize);
  EXPECT_EQ(layer.redrawThreshold, c.redrawThreshold);
  // With no polyline headers in these texts, the kept records must all be empty, with a null
  // pointer to go with the count of 0.
  for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
    // Records the file does not reach are empty polylines.
    EXPECT_EQ(layer.segments[k].pointCount, 0u);
    EXPECT_EQ(layer.segments[k].points, nullptr);
  }
}

// The chunk size is the kept polyline count divided by the chunk count, rounded down: 7 / 2 gives
// 3, and 3 / 5 gives 0. It follows the kept count and not the claimed one, so 4294967295 polylines
// with no lines behind them become 0 + 1024 records and a chunk size of 1024. The chunk count
// itself is not cut down, only raised to 1 when it is zero or negative.
const HeaderCase kHeaderCases[] = {
    {"empty file: the constructor's values stay", "", 0, 1, 500, 30},
    {"zero polylines", "0 1 30\n", 0, 1, 0, 30},
    {"seven polylines in two chunks, none present", "7 2 30\n", 7, 2, 3, 30},
    {"more chunks than polylines", "3 5 45\n", 3, 5, 0, 45},
    {"chunk count 0 counts as 1", "5 0 30\n", 5, 1, 5, 30},
    {"negative counts count as 0; the threshold keeps its sign", "-1 -3 -20\n", 0, 1, 0, -20},
    {"the coast file's threshold", "1000 4 60\n", 1000, 4, 250, 60},
    {"a header without its threshold", "2 1\n", 2, 1, 2, 0},
    {"a threshold beyond 32 bits", "2 1 99999999999\n", 2, 1, 2, INT32_MAX},
    {"a blank first line", "\n", 0, 1, 0, 0},
    // No record is kept beyond the lines left plus an allowance of 1024.
    {"4294967295 polylines claimed by a short file", "4294967295 1 30\n", 1024, 1, 1024, 30},
    {"4294967295 polylines and 4294967295 chunks", "4294967295 4294967295 30\n", 1024, 4294967295u, 0, 30},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetHeader, testing::ValuesIn(kHeaderCases),
                         [](const testing::TestParamInfo<HeaderCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

// Unlike an empty file, which counts as loaded with the same sizes, a file that cannot be opened
// leaves loaded false.
TEST(LineSetLoad, MissingFileLoadsFalseWithTheConstructorsValues) {
  LineLayer layer((testing::TempDir() + "no_such_lineset.dat").c_str());
  EXPECT_FALSE(layer.loaded);
  EXPECT_EQ(layer.segmentCount, 0u);
  EXPECT_EQ(layer.segments, nullptr);
  EXPECT_EQ(layer.chunkCount, 1u);
  EXPECT_EQ(layer.chunkSize, 500u);
  EXPECT_EQ(layer.redrawThreshold, 30);
  EXPECT_EQ(layer.visible.lineCount, 0);
  EXPECT_EQ(layer.visible.lines, nullptr);
}

// On Linux a directory can be opened for reading although its bytes cannot be read, so a
// successful open alone does not prove there is a file. The result of mkdir is not checked, as a
// folder left by an earlier run serves just as well.
TEST(LineSetLoad, DirectoryInPlaceOfTheFileIsNotReadable) {
  const std::string folder = testing::TempDir() + "lineset_folder";
  mkdir(folder.c_str(), 0700);
  LineLayer layer(folder.c_str());
  EXPECT_FALSE(layer.loaded);
  EXPECT_EQ(layer.segmentCount, 0u);
  EXPECT_EQ(layer.chunkSize, 500u);
  EXPECT_EQ(layer.redrawThreshold, 30);
  rmdir(folder.c_str());
}

TEST(LineSetLoad, PathLongerThanTheLayersBufferIsNotOpened) {
  FixtureFile file(kTwoPolylines);
  std::string longPath = file.path();
  // Repeated slashes count as one, so the path still leads to an existing file and only its length
  // can make the load fail.
  longPath.insert(0, LineLayer::kPathBytes, '/');  // the same file, named too long
  LineLayer layer(longPath.c_str());
  EXPECT_FALSE(layer.loaded);
  EXPECT_EQ(layer.segmentCount, 0u);
}

// A pipe reports no size, so the loader's buffer grows as the bytes arrive.
// A file far larger than a page or a read buffer, read whole. (A FIFO is
// not read at all: non_regular_file_test.cpp.)
TEST(LineSetLoad, ReadsAFileLargerThanAnyBuffer) {
  std::string text = "1 1 30\n9 0 0 1 1 20000\n";
  for (int p = 0; p < 20000; ++p) {
    text += std::to_string(p) + ".5 -" + std::to_string(p) + ".25\n";
  }
  // Guards the premise of the test: the 10000 lines with five-digit numbers take 18 bytes each and
  // the 9000 with four digits 16 each, 324000 bytes together against the 262144 required.
  ASSERT_GT(text.size(), std::size_t{256} << 10);
  FixtureFile file(text);
  LineLayer layer(file.path());
  ASSERT_TRUE(layer.loaded);
  ASSERT_EQ(layer.segmentCount, 1u);
  ASSERT_EQ(layer.segments[0].pointCount, 20000u);
  ExpectPoint(layer.segments[0].points[0], 0.5, -0.25);
  ExpectPoint(layer.segments[0].points[19999], 19999.5, -19999.25);
}

// The claimed count of 3 is kept, since it lies within the lines left plus the allowance, and the
// points without a line are zeroed rather than left uninitialised.
TEST(LineSetLoad, FileEndingAmongPointLinesGivesZeroPoints) {
  FixtureFile file("1 1 30\n4 0 0 3 3 3\n1.5 2.5\n");
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, 1u);
  const LineSegment& s = layer.segments[0];
  EXPECT_EQ(s.id, 4);
  ASSERT_EQ(s.pointCount, 3u);
  ExpectPoint(s.points[0], 1.5, 2.5);
  ExpectPoint(s.points[1], 0.0, 0.0);
  ExpectPoint(s.points[2], 0.0, 0.0);
}

// A count of 0 must consume no point line; otherwise the second header would be swallowed and its
// polyline lost.
TEST(LineSetLoad, PolylineOfNoPointsIsFollowedByTheNextHeader) {
  FixtureFile file("2 1 30\n0 1 1 2 2 0\n1 3 3 4 4 1\n3.5 3.75\n");
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, 2u);
  EXPECT_EQ(layer.segments[0].pointCount, 0u);
  EXPECT_EQ(layer.segments[0].points, nullptr);
  EXPECT_EQ(layer.segments[1].id, 1);
  ASSERT_EQ(layer.segments[1].pointCount, 1u);
  ExpectPoint(layer.segments[1].points[0], 3.5, 3.75);
}

TEST(LineSetLoad, RecordsBeyondTheAnnouncedCountAreIgnored) {
  FixtureFile file("1 1 30\n7 0 0 1 1 1\n0.5 0.5\n8 0 0 1 1 1\n0.25 0.25\n");
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, 1u);
  EXPECT_EQ(layer.segments[0].id, 7);
}

// The two unreached records must have zeroed boxes as well as no points, because a rebuild
// compares the boxes of all polylines with the view.
TEST(LineSetLoad, RecordsTheFileDoesNotReachAreEmpty) {
  FixtureFile file("3 1 30\n5 -1 -2 3 4 1\n1 1\n");
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, 3u);
  EXPECT_EQ(layer.segments[0].id, 5);
  for (std::uint32_t k = 1; k < 3; ++k) {
    const LineSegment& s = layer.segments[k];
    EXPECT_EQ(s.pointCount, 0u);
    EXPECT_EQ(s.points, nullptr);
    EXPECT_EQ(s.minX, 0.0);
    EXPECT_EQ(s.maxY, 0.0);
  }
}

// A point count that the text does not back, with the number of points the loader may keep for it.
struct HostileCountCase {
  const char* covers;
  std::string text;
  std::uint32_t keptPoints;  // of polyline 0
};

class HostilePointCount : public testing::TestWithParam<HostileCountCase> {};

// The first point comes from the text and the others must be zero. The inner scope destroys the
// layer before the final reading, which then shows that its memory was given back.
TEST_P(HostilePointCount, KeepsOnlyWhatTheTextBacks) {
  const HostileCountCase& c = GetParam();
  SCOPED_TRACE(c.covers);
  const std::size_t heldBefore = GeoBytesHeld();
  {
    FixtureFile file(c.text);
    LineLayer layer(file.path());
    ASSERT_TRUE(layer.loaded);
    ASSERT_EQ(layer.segmentCount, 1u);
    const LineSegment& s = layer.segments[0];
    ASSERT_EQ(s.pointCount, c.keptPoints);
    if (c.keptPoints > 0) {
      ExpectPoint(s.points[0], 1.0, 2.0);
    }
    for (std::uint32_t p = 1; p < s.pointCount; ++p) {
      ASSERT_EQ(s.points[p].x, 0.0) << p;
      ASSERT_EQ(s.points[p].y, 0.0) << p;
    }
    // A few tens of kilobytes at most, whatever the file claims.
    EXPECT_LT(GeoBytesHeld() - heldBefore, std::size_t{64} << 10);
  }
  EXPECT_EQ(GeoBytesHeld(), heldBefore);
}

// The kept count is the lines left after the polyline header plus 1024. In the fourth case "1 2"
// and two blank lines are left, which gives 3 + 1024. In the third, 268435457 x 16 is 4294967312,
// which would wrap to just 16 in 32 bits.
const HostileCountCase kHostileCounts[] = {
    {"4,000,000,000 points claimed by a 30-byte file", "1 1 30\n0 0 0 1 1 4000000000\n1 2\n", 1 + 1024},
    {"4294967295 points", "1 1 30\n0 0 0 1 1 4294967295\n1 2\n", 1 + 1024},
    {"268435457 points: 16-byte points would wrap a 32-bit size", "1 1 30\n0 0 0 1 1 268435457\n1 2\n", 1 + 1024},
    {"far more points than lines, with lines left", "1 1 30\n0 0 0 1 1 5000000\n1 2\n\n\n", 3 + 1024},
    {"a negative count is no points; the line after is a record beyond the count", "1 1 30\n0 0 0 1 1 -1\n1 2\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostilePointCount, testing::ValuesIn(kHostileCounts),
                         [](const testing::TestParamInfo<HostileCountCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

// The first size is 16 bytes past 2^32 and is refused even where size_t could hold it. A request
// for no elements also gives null, in keeping with the null points of an empty polyline.
TEST(GeoAllocation, ByteSizesThatWrapAreRefused) {
  EXPECT_EQ(AllocateGeoArray<GeoPoint>(268435457), nullptr);
  EXPECT_EQ(AllocateGeoArray<GeoPoint>(SIZE_MAX), nullptr);
  EXPECT_EQ(AllocateGeoArray<GeoPoint>(0), nullptr);
}

// Every allocation of a load, failed in turn: the layer stays consistent,
// can be rebuilt and gives back everything it holds.
TEST(LineSetLoad, FailedAllocationsLeaveAConsistentLayer) {
  FixtureFile file(kTwoPolylines);
  const std::size_t heldBefore = GeoBytesHeld();
  bool sawFullLoad = false;
  // Each pass lets one more allocation succeed before the rest fail. The loop stops at the first
  // pass in which everything loads and rebuilds, so each earlier point of failure has been tried
  // by then.
  for (std::int32_t successes = 0; successes < 12 && !sawFullLoad; ++successes) {
    SCOPED_TRACE(successes);
    FailGeoAllocationsAfter(successes);
    {
      TraceCapture quiet;
      LineLayer layer(file.path());
      // Running out of memory does not count as an unreadable file: loaded stays true and the
      // counts shrink to what could be stored.
      EXPECT_TRUE(layer.loaded);
      // An array pointer is null exactly when its count is 0, so code that loops up to the count
      // never follows a null pointer.
      EXPECT_EQ(layer.segments == nullptr, layer.segmentCount == 0);
      EXPECT_EQ(layer.visible.lines == nullptr, layer.segmentCount == 0);
      for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
        EXPECT_EQ(layer.segments[k].points == nullptr, layer.segments[k].pointCount == 0);
      }
      double step = 0.0;
      // The guard turns a rebuild that fails to advance into a failed check instead of an endless
      // loop. The box covers the whole globe, so both polylines are in view.
      for (int guard = 0; guard < 4 && step != layer.chunkCount; ++guard) {
        step = layer.RebuildStep(Corner(-180, -90), Corner(180, 90), step);
      }
      EXPECT_EQ(step, layer.chunkCount);
      // A failed copy may leave a polyline out of the visible set, but a line that is listed must
      // have points.
      EXPECT_LE(static_cast<std::uint32_t>(layer.visible.lineCount), layer.segmentCount);
      for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
        EXPECT_NE(layer.visible.lines[k].points, nullptr);
      }
      // Failures are switched off before the layer is destroyed and before the next pass sets its
      // own limit.
      FailGeoAllocationsAfter(-1);
      sawFullLoad = layer.segmentCount == 2 && layer.segments[0].pointCount == 3 && layer.segments[1].pointCount == 2 &&
                    layer.visible.lineCount == 2;
    }
    EXPECT_EQ(GeoBytesHeld(), heldBefore);
  }
  FailGeoAllocationsAfter(-1);
  // Fails if 12 passes were too few to reach a full load, in which case some points of failure
  // would have gone untested.
  EXPECT_TRUE(sawFullLoad);
}

// What a loaded set holds through geo_alloc.h, counted from its records:
// per polyline its record, visible-set entry and not-plain flag, and its
// point texts' start, copied-whole and has-points entries; per point the
// point and its packed texts; one box per run of polylines; one spare
// packed point. scripts/make-data reports the host's memory by this sum,
// with the Windows DLL's sizes.
std::size_t HeldBytesOf(std::size_t polylines, std::size_t points) {
  const std::size_t runs = (polylines + BlockBoxes::kPolylinesPerBlock - 1) / BlockBoxes::kPolylinesPerBlock;
  const std::size_t packed = sizeof(PackedPoint) + sizeof(PackedFixed2);
  return polylines * (sizeof(LineSegment) + sizeof(VisibleLine) + 1 + sizeof(std::size_t) + 1 + 1) +
         runs * sizeof(GeoBox) + points * (sizeof(GeoPoint) + packed) + packed;
}

// What the layer's kept trace texts take of a set whose polylines are all
// copied whole and each of `pointsEach` points: a block for one line with
// a slope without a packed text and the packed lines of all of them,
// counted at their longest (4 MiB at the most), and a slot of 12 bytes for
// each polyline, rounded up to a power of two. It comes on top of what
// make-data counts, bounded whatever the set, as the copies of a rebuild
// are.
std::size_t KeptTextBytesOf(std::size_t polylines, std::size_t pointsEach) {
  if (polylines == 0) {
    return 0;
  }
  const std::size_t lines = pointsEach >= 2 ? polylines * (pointsEach - 1) : 0;
  const std::size_t block =
      std::min(kClipTraceMaxChars + 8 + lines * ClipTraceWriter::kPackedLineMaxChars, KeptTraceTexts::kMostBytes);
  std::size_t slots = 1;
  while (slots < polylines) {
    slots *= 2;
  }
  return block + slots * 12;
}

#if defined(_WIN32)
// The figures make-data's host_bytes_* take.
static_assert(sizeof(LineSegment) + sizeof(VisibleLine) + 1 + sizeof(std::size_t) + 1 + 1 == 63);
static_assert(sizeof(GeoPoint) + sizeof(PackedPoint) + sizeof(PackedFixed2) == 22);
static_assert(sizeof(GeoBox) == 32 && BlockBoxes::kPolylinesPerBlock == 32);
#endif

TEST(LineSetLoad, HoldsWhatTheRecordsCount) {
  struct SetCase {
    std::uint32_t polylines;
    std::uint32_t pointsEach;
  };
  for (const SetCase c : {SetCase{0, 0}, SetCase{1, 2}, SetCase{32, 3}, SetCase{33, 200}, SetCase{70, 7}}) {
    SCOPED_TRACE(std::to_string(c.polylines) + " polylines of " + std::to_string(c.pointsEach) + " points");
    std::string text = std::to_string(c.polylines) + " 1 30\n";
    for (std::uint32_t k = 0; k < c.polylines; ++k) {
      text += std::to_string(k) + " 1 1 2 2 " + std::to_string(c.pointsEach) + "\n";
      for (std::uint32_t p = 0; p < c.pointsEach; ++p) {
        text += "1." + std::to_string(p % 10) + " 1.5\n";
      }
    }
    FixtureFile file(text);
    const std::size_t heldBefore = GeoBytesHeld();
    LineLayer layer(file.path());
    ASSERT_TRUE(layer.loaded);
    ASSERT_EQ(layer.segmentCount, c.polylines);
    EXPECT_EQ(GeoBytesHeld() - heldBefore, HeldBytesOf(c.polylines, std::size_t{c.polylines} * c.pointsEach) +
                                               KeptTextBytesOf(c.polylines, c.pointsEach));
  }
}

}  // namespace
