#include "geodata/rebuild/line_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geo_heap_probe.h"
#include "geodata/line_set/geo_alloc.h"
#include "geodata/rebuild/segment_clip.h"
#include "geodata/trace/kept_trace_texts.h"
#include "geodata/trace/trace_writer.h"
#include "geodata_fixtures.h"
#include "trace_capture.h"

using tolvern_test::GeoBytesHeld;

namespace {

// The view box of every case: 0 to 10 degrees on both axes.
const host_abi::OwnPosition kLow = Corner(0.0, 0.0);
const host_abi::OwnPosition kHigh = Corner(10.0, 10.0);

// The rebuild's trace lines are kept out of the test's output.
class LineLayerTest : public testing::Test {
 private:
  tolvern_test::TraceCapture trace_;
};

std::vector<GeoPoint> CopyOf(const LineLayer& layer, std::int32_t entry) {
  const VisibleLine& line = layer.visible.lines[entry];
  return std::vector<GeoPoint>(line.points, line.points + line.pointCount);
}

void ExpectPoints(const std::vector<GeoPoint>& got, const std::vector<GeoPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_DOUBLE_EQ(got[k].x, want[k].x) << "point " << k;
    EXPECT_DOUBLE_EQ(got[k].y, want[k].y) << "point " << k;
  }
}

// Polylines 0 to count - 1, each a short stroke inside the view box whose
// first x tells its index.
std::vector<FixturePolyline> Strokes(int count) {
  std::vector<FixturePolyline> strokes;
  for (int i = 0; i < count; ++i) {
    const double x = 0.5 + 0.25 * i;
    strokes.push_back(PolylineThrough(i, {{x, 1.0}, {x, 2.0}}));
  }
  return strokes;
}

std::vector<int> VisibleIndices(const LineLayer& layer) {
  std::vector<int> indices;
  for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
    indices.push_back(static_cast<int>((layer.visible.lines[k].points[0].x - 0.5) / 0.25 + 0.5));
  }
  return indices;
}

std::vector<int> Range(int first, int end) {
  std::vector<int> r;
  for (int i = first; i < end; ++i) {
    r.push_back(i);
  }
  return r;
}

TEST_F(LineLayerTest, BoxesThatOnlyTouchTheViewBoxAreNotEntered) {
  // The points lie inside the view box; only the boxes as written decide.
  const std::vector<GeoPoint> inside = {{2, 2}, {3, 3}};
  FixtureFile file(LineSetText(1, 30,
                               {
                                   {0, -5, 2, 0, 3, inside},           // maxX == xmin
                                   {1, 10, 2, 15, 3, inside},          // minX == xmax
                                   {2, 2, -5, 3, 0, inside},           // maxY == ymin
                                   {3, 2, 10, 3, 15, inside},          // minY == ymax
                                   {4, -5, -5, 0.001, 0.001, inside},  // overlaps a corner
                                   {5, 20, 20, 30, 30, inside},        // far away
                               }));
  LineLayer layer(file.path());
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 0.0), 1.0);
  ASSERT_EQ(layer.visible.lineCount, 1);
  ExpectPoints(CopyOf(layer, 0), inside);
}

struct CopyCase {
  const char* covers;
  std::vector<GeoPoint> points;
  std::vector<GeoPoint> copy;
};

class ClippedCopies : public LineLayerTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(ClippedCopies, HoldWhatTheEdgesLeft) {
  const CopyCase& c = GetParam();
  SCOPED_TRACE(c.covers);
  FixturePolyline line = PolylineThrough(0, c.points);
  if (c.points.size() < 2) {
    line.minX = line.minY = 1;  // a box in view for the polylines of one point or none
    line.maxX = line.maxY = 2;
  }
  FixtureFile file(LineSetText(1, 30, {line}));
  LineLayer layer(file.path());
  layer.RebuildStep(kLow, kHigh, 0.0);
  ASSERT_EQ(layer.visible.lineCount, 1);
  ASSERT_EQ(layer.visible.lines[0].pointCount, static_cast<std::int32_t>(c.points.size()));
  if (c.points.empty()) {
    EXPECT_EQ(layer.visible.lines[0].points, nullptr);
  }
  ExpectPoints(CopyOf(layer, 0), c.copy);
}

const CopyCase kCopyCases[] = {
    {"wholly inside: the copy equals the source", {{1, 1}, {2, 3}, {4, 2}, {9, 9}}, {{1, 1}, {2, 3}, {4, 2}, {9, 9}}},
    {"entering: crossing point, then the inside point", {{-5, 5}, {5, 5}}, {{0, 5}, {5, 5}}},
    {"leaving: crossing point, then the inside point (exchanged)", {{5, 5}, {15, 5}}, {{10, 5}, {5, 5}}},
    {"P0, P1 inside, P2, P3 outside on one side",
     {{2, 2}, {5, 5}, {15, 5}, {20, 5}},
     {{2, 2}, {10, 5}, {0, 0}, {0, 0}}},
    {"P0, P1 inside, the last edge leaves", {{2, 2}, {5, 5}, {15, 5}}, {{2, 2}, {10, 5}, {5, 5}}},
    {"the box meets the view box, no edge does", {{-5, 8}, {5, 18}}, {{0, 0}, {0, 0}}},
    {"one point: one slot, no edge; it holds the point", {{3, 3}}, {{3, 3}}},
    {"no points: an empty copy", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClippedCopies, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

TEST_F(LineLayerTest, TenPolylinesInTwoChunks) {
  FixtureFile file(LineSetText(2, 30, Strokes(10)));
  LineLayer layer(file.path());
  ASSERT_EQ(layer.chunkSize, 5u);
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 0.0), 1.0);
  EXPECT_EQ(layer.startIndex, 0u);
  EXPECT_EQ(layer.progress, 1.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 5));
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 1.0), 2.0);
  EXPECT_EQ(layer.startIndex, 5u);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 10));
  // A new rebuild empties the set first.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 0.0), 1.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 5));
  // A step at or beyond chunkCount finds no index of its chunk below 10.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 2.0), 2.0);
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 7.0), 2.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 5));
}

TEST_F(LineLayerTest, TheLastChunkTakesThePolylinesTheDivisionLeftOver) {
  FixtureFile file(LineSetText(2, 30, Strokes(7)));
  LineLayer layer(file.path());
  ASSERT_EQ(layer.chunkSize, 3u);
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 0.0), 1.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 3));
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 1.0), 2.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 7));
}

TEST_F(LineLayerTest, StepsBeyondTheLastChunkFollowTheChunkRule) {
  FixtureFile file(LineSetText(2, 30, Strokes(7)));
  LineLayer layer(file.path());
  layer.RebuildStep(kLow, kHigh, 0.0);
  // Chunk 2 covers 6 to 8; index 6 lies below segmentCount and reaches the end.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 2.0), 2.0);
  EXPECT_EQ(VisibleIndices(layer), (std::vector<int>{0, 1, 2, 6}));
  // Chunk 3 starts at 9: nothing scanned, the set as it was.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 3.0), 2.0);
  EXPECT_EQ(VisibleIndices(layer), (std::vector<int>{0, 1, 2, 6}));
}

TEST_F(LineLayerTest, MoreChunksThanPolylines) {
  FixtureFile file(LineSetText(5, 30, Strokes(3)));
  LineLayer layer(file.path());
  ASSERT_EQ(layer.chunkSize, 0u);
  for (int step = 0; step < 4; ++step) {
    EXPECT_EQ(layer.RebuildStep(kLow, kHigh, step), step + 1.0);
    EXPECT_EQ(layer.visible.lineCount, 0);
  }
  // The last step of the rebuild takes all three.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 4.0), 5.0);
  EXPECT_EQ(VisibleIndices(layer), Range(0, 3));
}

TEST_F(LineLayerTest, ScanningAChunkAgainCannotOverfillTheSet) {
  FixtureFile file(LineSetText(3, 30, Strokes(10)));
  LineLayer layer(file.path());
  double step = 0.0;
  while (step != 3.0) {
    step = layer.RebuildStep(kLow, kHigh, step);
  }
  ASSERT_EQ(layer.visible.lineCount, 10);
  // Outside the calling rule: chunk 3 (index 9) and chunk 1 again.
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 3.0), 3.0);
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 1.0), 2.0);
  EXPECT_EQ(layer.visible.lineCount, 10);
}

TEST_F(LineLayerTest, ProgressOutsideTheRuleStaysWithinThePolylines) {
  FixtureFile file(LineSetText(2, 30, Strokes(10)));
  LineLayer layer(file.path());
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, -3.0), -2.0);  // starts at 0, ends before 0
  EXPECT_EQ(layer.RebuildStep(kLow, kHigh, 1e300), 2.0);
  EXPECT_EQ(layer.startIndex, 10u);
  EXPECT_LE(layer.visible.lineCount, 10);
}

TEST_F(LineLayerTest, LayersWithoutPolylinesCompleteAtTheirFirstStep) {
  LineLayer missing((testing::TempDir() + "no_such_layer.dat").c_str());
  EXPECT_EQ(missing.RebuildStep(kLow, kHigh, 0.0), 1.0);
  EXPECT_EQ(missing.visible.lineCount, 0);
  FixtureFile empty("0 4 30\n");
  LineLayer none(empty.path());
  EXPECT_EQ(none.RebuildStep(kLow, kHigh, 0.0), 4.0);
  EXPECT_EQ(none.visible.lineCount, 0);
}

TEST_F(LineLayerTest, ReleasesEverythingItHolds) {
  const std::size_t before = GeoBytesHeld();
  {
    // Strokes that leave the view box, so that each is clipped into a copy.
    std::vector<FixturePolyline> crossing;
    for (int i = 0; i < 6; ++i) {
      crossing.push_back(PolylineThrough(i, {{0.5 + i, 1.0}, {0.5 + i, 12.0}}));
    }
    FixtureFile file(LineSetText(1, 30, crossing));
    LineLayer layer(file.path());
    const std::size_t withoutCopies = GeoBytesHeld();
    layer.RebuildStep(kLow, kHigh, 0.0);
    ASSERT_EQ(layer.visible.lineCount, 6);
    const std::size_t withCopies = GeoBytesHeld();
    // The copies' points lie in larger blocks, given back all at once and
    // kept for the next rebuild's copies.
    EXPECT_GE(withCopies - withoutCopies, 6 * 2 * sizeof(GeoPoint));
    layer.ClearVisible();
    EXPECT_EQ(layer.visible.lineCount, 0);
    EXPECT_NE(layer.visible.lines, nullptr);
    EXPECT_LE(GeoBytesHeld(), withCopies);
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
      layer.RebuildStep(kLow, kHigh, 0.0);
      EXPECT_EQ(layer.visible.lineCount, 6);
      EXPECT_EQ(GeoBytesHeld(), withCopies) << "a step given 0.0 reuses the room of the copies it replaces";
    }
  }
  EXPECT_EQ(GeoBytesHeld(), before);
}

TEST_F(LineLayerTest, PolylinesCopiedWholeTakeNoMemory) {
  FixtureFile file(LineSetText(1, 30, Strokes(6)));
  LineLayer layer(file.path());
  const std::size_t withoutCopies = GeoBytesHeld();
  layer.RebuildStep(kLow, kHigh, 0.0);
  ASSERT_EQ(layer.visible.lineCount, 6);
  EXPECT_EQ(GeoBytesHeld(), withoutCopies);
  for (std::int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(layer.visible.lines[k].points, layer.segments[k].points) << "the copy is the source";
    EXPECT_TRUE(layer.VisibleLineIsPlain(k));
  }
}

// The end of a chunk against the rule compared for each index in double
// precision, for progress values inside and outside the calling rule.
TEST_F(LineLayerTest, ChunkEndsFollowTheRuleForEveryProgress) {
  FixtureFile file(LineSetText(3, 30, Strokes(10)));
  LineLayer layer(file.path());
  ASSERT_EQ(layer.chunkSize, 3u);
  for (const double progress : {0.0, 0.5, 1.0, 1.3, 1.9, 2.0, 2.5, 3.0, 3.2, 4.0, -0.5, -1.0, -7.0, 1e9, 1e300,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 0x1p-1074}) {
    SCOPED_TRACE(progress);
    layer.RebuildStep(kLow, kHigh, 0.0);
    layer.ClearVisible();
    const double got = layer.RebuildStep(kLow, kHigh, progress == 0.0 ? 0.0 : progress);
    // The rule: from startIndex, stop at the first index at or beyond
    // (progress + 1) x chunkSize unless this is the step given chunkCount - 1.
    const double size = 3.0;
    double first = size * progress;
    if (!(first > 0.0)) {
      first = 0.0;
    }
    const std::uint32_t start = first < 10.0 ? static_cast<std::uint32_t>(first) : 10;
    const bool runsToEnd = progress + 1.0 == 3.0;
    double want = 3.0;
    std::vector<int> wantIndices;
    for (std::uint32_t i = start; i < 10; ++i) {
      if (!runsToEnd && static_cast<double>(i) >= (progress + 1.0) * size) {
        want = progress + 1.0;
        break;
      }
      wantIndices.push_back(static_cast<int>(i));
    }
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, want);
    }
    EXPECT_EQ(VisibleIndices(layer), wantIndices);
  }
}

// The copies and trace lines of a rebuild of the view box from (xOffset, 0)
// to (xOffset + 10, 10), against the rule written out: copy both points of each edge, clip them with ClipSegmentToBox (which
// codes the points afresh and writes each line at once), and mark a
// rejected edge. Random polylines around and across the box, with points on
// its bounds and vertical edges; polylines wholly inside it (which the layer
// copies whole), and polylines whose box as written lies inside the view
// box while a point lies beyond that box and the view's, which the layer
// must still clip edge by edge.
void ExpectCopiesAndTraceOfClippingEachEdge(double xOffset) {
  const double xmin = xOffset;
  const double xmax = xOffset + 10.0;
  std::mt19937 random(43);
  std::uniform_real_distribution<double> around(-6.0, 16.0);
  std::uniform_real_distribution<double> inside(0.0, 10.0);
  std::uniform_int_distribution<int> length(0, 30);
  std::vector<FixturePolyline> polylines;
  for (int k = 0; k < 300; ++k) {
    std::vector<GeoPoint> points;
    const int n = length(random);
    auto& coordinate = k % 3 == 0 ? inside : around;
    for (int p = 0; p < n; ++p) {
      GeoPoint point{coordinate(random), coordinate(random)};
      switch (random() % 10) {
        case 0:
          point.x = 0.0;
          break;  // on the lower bound
        case 1:
          point.y = 10.0;
          break;  // on the upper bound
        case 2:
          if (!points.empty()) point.x = points.back().x;
          break;  // a vertical edge
        case 3:
          if (k % 9 == 0) point = GeoPoint{0.0, 0.0};
          break;  // a point that is the gap marker, in a polyline inside the box
        case 4:
          point.y = k % 2 == 0 ? 0.125 : 300.0;
          break;  // a coordinate without a packed text: a tie of the hundredths, or beyond 256
        default:
          break;
      }
      point.x += xOffset;
      points.push_back(point);
    }
    if (points.empty()) {
      polylines.push_back(FixturePolyline{k, xOffset + 1.0, 1.0, xOffset + 2.0, 2.0, {}});
    } else if (k % 6 == 3) {
      // The box of the points inside, and one point beyond it.
      FixturePolyline line = PolylineThrough(k, points);
      line.points.insert(line.points.begin() + static_cast<std::ptrdiff_t>(points.size() / 2), GeoPoint{xOffset + 12.0, 5.0});
      polylines.push_back(line);
    } else {
      polylines.push_back(PolylineThrough(k, points));
    }
  }
  FixtureFile file(LineSetText(1, 30, polylines));
  LineLayer layer(file.path());
  ASSERT_EQ(layer.segmentCount, polylines.size());

  std::string wantTrace;
  std::vector<std::vector<GeoPoint>> wantCopies;
  {
    TraceCapture trace;
    for (std::uint32_t i = 0; i < layer.segmentCount; ++i) {
      const LineSegment& s = layer.segments[i];
      if (!(xmin < s.maxX && xmax > s.minX && 0.0 < s.maxY && 10.0 > s.minY)) {
        continue;
      }
      std::vector<GeoPoint> copy(s.points, s.points + s.pointCount);
      for (std::size_t j = 0; j + 1 < copy.size(); ++j) {
        copy[j] = s.points[j];
        copy[j + 1] = s.points[j + 1];
        if (!ClipSegmentToBox(copy[j], copy[j + 1], xmin, 0.0, xmax, 10.0)) {
          copy[j] = GeoPoint{0.0, 0.0};
          copy[j + 1] = GeoPoint{0.0, 0.0};
        }
      }
      wantCopies.push_back(copy);
    }
    wantTrace = trace.Text();
  }
  std::string gotTrace;
  {
    TraceCapture trace;
    EXPECT_EQ(layer.RebuildStep(Corner(xmin, 0.0), Corner(xmax, 10.0), 0.0), 1.0);
    gotTrace = trace.Text();  // written by the time the step returns
  }
  EXPECT_EQ(gotTrace, wantTrace);
  ASSERT_EQ(static_cast<std::size_t>(layer.visible.lineCount), wantCopies.size());
  const GeoBox bounds = layer.GapFreeBounds();
  int withoutGaps = 0;
  int tooShort = 0;
  for (std::size_t k = 0; k < wantCopies.size(); ++k) {
    const std::vector<GeoPoint> got = CopyOf(layer, static_cast<std::int32_t>(k));
    // A copy said to be plain has two points or more, no gap marker, and
    // every point of it in the bounds the drawing relies on.
    if (layer.VisibleLineIsPlain(static_cast<std::int32_t>(k))) {
      ++withoutGaps;
      ASSERT_GE(got.size(), 2u) << k;
      for (const GeoPoint& point : got) {
        ASSERT_FALSE(IsGapMarker(point)) << k;
        ASSERT_TRUE(point.x >= bounds.xmin && point.x <= bounds.xmax && point.y >= bounds.ymin &&
                    point.y <= bounds.ymax)
            << k;
      }
    }
    if (got.size() < 2) {
      ++tooShort;
      EXPECT_FALSE(layer.VisibleLineIsPlain(static_cast<std::int32_t>(k))) << k;
    }
    ASSERT_EQ(got.size(), wantCopies[k].size());
    for (std::size_t p = 0; p < got.size(); ++p) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[p].x), std::bit_cast<std::uint64_t>(wantCopies[k][p].x))
          << k << "/" << p;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[p].y), std::bit_cast<std::uint64_t>(wantCopies[k][p].y))
          << k << "/" << p;
    }
  }
  EXPECT_GT(withoutGaps, 50) << "the case has copies without gaps";
  EXPECT_GT(tooShort, 0) << "the case has copies of fewer than two points";
}

TEST(LineLayerRebuild, CopiesAndTraceAreThoseOfClippingEachEdgeOnItsOwn) { ExpectCopiesAndTraceOfClippingEachEdge(0.0); }

// The same beside 256 degrees, where coordinates from 256 up have no packed
// text: runs of points inside the box are broken by points whose lines are
// written from the doubles.
TEST(LineLayerRebuild, CopiesAndTraceBeside256DegreesAreThoseOfClippingEachEdge) {
  ExpectCopiesAndTraceOfClippingEachEdge(250.0);
}

}  // namespace

namespace {

// The trace of one rebuild over the box, as clipping every edge of every
// polyline in view on its own writes it, each line from its doubles.
std::string TraceOfClippingEachEdge(const LineLayer& layer, const GeoBox& box) {
  tolvern_test::TraceCapture trace;
  for (std::uint32_t i = 0; i < layer.segmentCount; ++i) {
    const LineSegment& s = layer.segments[i];
    if (!(box.xmin < s.maxX && box.xmax > s.minX && box.ymin < s.maxY && box.ymax > s.minY)) {
      continue;
    }
    for (std::uint32_t j = 0; j + 1 < s.pointCount; ++j) {
      GeoPoint p0 = s.points[j];
      GeoPoint p1 = s.points[j + 1];
      ClipSegmentToBox(p0, p1, box.xmin, box.ymin, box.xmax, box.ymax);
    }
  }
  return trace.Text();
}

std::string TraceOfRebuild(LineLayer& layer, const GeoBox& box) {
  tolvern_test::TraceCapture trace;
  double progress = 0.0;
  while (progress < static_cast<double>(layer.chunkCount)) {
    progress = layer.RebuildStep(Corner(box.xmin, box.ymin), Corner(box.xmax, box.ymax), progress);
  }
  return trace.Text();
}

// Polylines of `points` points on a random walk within `x0` to `x0` + 10
// and 0 to 10 degrees, some with a vertical or steep edge (a slope without
// a packed text) and, with `ties`, some with a coordinate without one (a
// tie of the hundredths), which are not copied whole.
std::vector<FixturePolyline> Walks(int count, int points, bool ties, double x0, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> start(0.5, 9.5);
  std::uniform_real_distribution<double> step(-0.2, 0.2);
  std::vector<FixturePolyline> walks;
  for (int k = 0; k < count; ++k) {
    std::vector<GeoPoint> line{{x0 + start(random), start(random)}};
    for (int p = 1; p < points; ++p) {
      GeoPoint next{std::clamp(line.back().x + step(random), x0 + 0.01, x0 + 9.99),
                    std::clamp(line.back().y + step(random), 0.01, 9.99)};
      switch (random() % 23) {
        case 0:
          next.x = line.back().x;
          break;  // vertical
        case 1:
          next.x = line.back().x + 1e-5;
          break;  // steeper than any packed slope
        case 2:
          if (ties && k % 5 == 0) next.y = 0.125;
          break;  // a tie of the hundredths
        default:
          break;
      }
      line.push_back(next);
    }
    walks.push_back(PolylineThrough(k, line));
  }
  return walks;
}

// Rebuilds that follow one another over views that stay, widen, move a
// little, come back and narrow write every time the trace of clipping each
// edge on its own, whether a polyline's text was kept by an earlier
// rebuild or not: in one chunk and in several, beside the antimeridian's
// copies (x from 175 to 185), and for sets whose texts take more than the
// block of kept texts holds, so that it fills in the middle of a rebuild
// (the polylines after that written as they are assembled), and views that
// use few of its texts drop them.
TEST(LineLayerRebuild, RebuildsAfterOneAnotherWriteTheTraceOfClippingEachEdge) {
  struct SetCase {
    const char* what;
    int polylines;
    int points;
    int chunks;
    bool ties;
    double x0;
    std::size_t views;  // the first of `views`
  };
  const SetCase sets[] = {
      {"one chunk", 400, 40, 1, true, 0.0, 10},
      {"three chunks", 400, 40, 3, true, 0.0, 10},
      {"across the antimeridian", 300, 40, 2, true, 175.0, 10},
      {"more text than the kept block holds", 1500, 120, 2, true, 0.0, 5},
      // Every polyline copied whole: the texts given to the writer at once
      // span many blocks.
      {"more text than the kept block holds, every polyline copied whole", 1500, 120, 1, false, 0.0, 5},
  };
  // Offsets from x0. The first view keeps the texts of few polylines, which
  // the second uses again; the third uses less than half of them, so that
  // the fourth drops them all and keeps the texts of polylines it enters
  // from the block's start, over bytes that the texts dropped held.
  const GeoBox views[] = {
      {3.0, 3.0, 6.0, 6.0},   {3.0, 3.0, 6.0, 6.0},   {3.5, 3.5, 5.5, 5.5},   {0.0, 0.0, 10.0, 10.0},
      {0.0, 0.0, 10.0, 10.0}, {-5.0, -5.0, 15.0, 15.0}, {2.0, 1.0, 8.0, 9.0}, {0.5, 0.2, 10.5, 10.2},
      {1.0, 0.4, 11.0, 10.4}, {0.0, 0.0, 10.0, 10.0},
  };
  for (const SetCase& set : sets) {
    SCOPED_TRACE(set.what);
    FixtureFile file(LineSetText(set.chunks, 30, Walks(set.polylines, set.points, set.ties, set.x0, 11)));
    LineLayer layer(file.path());
    ASSERT_EQ(layer.segmentCount, static_cast<std::uint32_t>(set.polylines));
    std::size_t largest = 0;
    ASSERT_LE(set.views, std::size(views));
    for (std::size_t v = 0; v < set.views; ++v) {
      const GeoBox box{set.x0 + views[v].xmin, views[v].ymin, set.x0 + views[v].xmax, views[v].ymax};
      const std::string want = TraceOfClippingEachEdge(layer, box);
      largest = std::max(largest, want.size());
      const std::string got = TraceOfRebuild(layer, box);
      ASSERT_EQ(got.size(), want.size()) << "view " << v;
      ASSERT_TRUE(got == want) << "view " << v;
    }
    if (set.polylines > 1000) {
      ASSERT_GT(largest, KeptTraceTexts::kMostBytes) << "the texts of one rebuild exceed the block";
    }
  }
}

}  // namespace
