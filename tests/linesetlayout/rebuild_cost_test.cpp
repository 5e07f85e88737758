// The chunk layout the rebuild follows, the work of a step in view of one
// cell of view centres, and the slowest step over the grid of cells
// compared with a brute-force scan of the same cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "rebuild_cost.h"

namespace linesetlayout {

namespace {

ChunkCounts Layout(std::uint32_t polylines, std::uint32_t chunks) {
  ChunkCounts figures;
  figures.segmentCount = polylines;
  figures.chunkCount = chunks;
  figures.chunkSize = polylines / chunks;
  return figures;
}

TEST(ChunkLayoutTest, ChunksAsTheRebuildScansThem) {
  const struct {
    std::uint32_t polylines, chunks, index, chunk;
  } cases[] = {
      // clang-format off
      {10, 2, 4, 0},  // chunk 0 holds 0..4
      {10, 2, 5, 1},  // chunk 1 from 5 on
      {10, 2, 9, 1},
      {7, 2, 5, 1},   // chunks of 3: the last takes the remainder, 3..6
      {7, 2, 6, 1},
      {7, 3, 6, 2},   // chunks of 2; 6 is beyond 3 x 2, in the last chunk
      {3, 5, 0, 4},   // chunk size 0: only the last step scans, all of them
      {3, 5, 2, 4},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChunkOf(c.index, Layout(c.polylines, c.chunks)), c.chunk)
        << c.polylines << " polylines in " << c.chunks << " chunks, index " << c.index;
  }
  EXPECT_EQ(ChunkPolylines(0, Layout(7, 2)), 3U);
  EXPECT_EQ(ChunkPolylines(1, Layout(7, 2)), 4U);
  EXPECT_EQ(ChunkPolylines(4, Layout(3, 5)), 3U);
  EXPECT_EQ(ChunkPolylines(0, Layout(3, 5)), 0U);
}

PolylineRecord Box(double minX, double minY, double maxX, double maxY, std::uint32_t points) {
  return PolylineRecord{minX, minY, maxX, maxY, points};
}

// Every term of the model weighed differently, so that a term counted
// wrongly changes the cost.
RebuildCostModel FullModel() {
  RebuildCostModel model;
  model.viewHalfWidthDeg = 4.0;
  model.gridCellDeg = 0.5;
  model.stepNs = 5.0;
  model.boxTestNs = 2.0;
  model.enteredLineNs = 3.0;
  model.releasedLineNs = 11.0;
  model.clippedEdgeNs = 30.0;
  model.drawnLineNs = 13.0;
  model.drawnEdgeNs = 7.0;
  return model;
}

// The cell of view centres from longitude 0 and latitude 0 to 0.5 is column
// 360, row 180; its views reach from -4 to 4.5 on both axes.
constexpr std::int64_t kColumnAt0 = 360;
constexpr std::int64_t kRowAt0 = 180;

TEST(StepInCellTest, StrictBoxTestOfTheRebuildOverTheCellsViews) {
  const std::vector<PolylineRecord> polylines = {
      Box(4.5, 0.0, 5.0, 1.0, 2),     // touches the views' east edge: not entered
      Box(-5.0, 0.0, -4.0, 1.0, 3),   // touches their west edge: not entered
      Box(4.4, 4.4, 9.0, 9.0, 5),     // overlaps a corner: 4 edges
      Box(-1.0, -1.0, 1.0, 1.0, 1),   // inside, entered, but a single point has no edge
      Box(-1.0, -4.5, 1.0, -4.0, 9),  // touches the south edge: not entered
  };
  const RebuildStep step = StepInCell(polylines, Layout(5, 1), FullModel(), 0, kColumnAt0, kRowAt0);
  EXPECT_TRUE(step.inView);
  EXPECT_EQ(step.cellLongitude, 0.0);
  EXPECT_EQ(step.cellLatitude, 0.0);
  EXPECT_EQ(step.boxTests, 5U);
  EXPECT_EQ(step.enteredLines, 2U);
  EXPECT_EQ(step.clippedEdges, 4U);
  EXPECT_EQ(step.drawnLines, 2U);
  EXPECT_EQ(step.drawnEdges, 4U);
  EXPECT_EQ(step.releasedLines, 2U);
  // 5 + 2 x 5 box tests + 3 x 2 entered + 30 x 4 clipped + 13 x 2 lines and
  // 7 x 4 edges drawn + 11 x 2 released.
  EXPECT_DOUBLE_EQ(step.costNs, 5.0 + 10.0 + 6.0 + 120.0 + 26.0 + 28.0 + 22.0);
  EXPECT_DOUBLE_EQ(StepCostNs(FullModel(), step), step.costNs);
}

// The frame of a step draws the visible set so far: the chunks scanned up
// to and with its own, not those still to come.
TEST(StepInCellTest, ChunksScannedBeforeAreDrawnButNotEnteredOrReleased) {
  const std::vector<PolylineRecord> polylines = {
      Box(0.0, 0.0, 1.0, 1.0, 3),  // chunk 0
      Box(1.0, 1.0, 2.0, 2.0, 5),  // chunk 1
  };
  const RebuildStep step = StepInCell(polylines, Layout(2, 2), FullModel(), 1, kColumnAt0, kRowAt0);
  EXPECT_EQ(step.boxTests, 1U);
  EXPECT_EQ(step.enteredLines, 1U);
  EXPECT_EQ(step.clippedEdges, 4U);
  EXPECT_EQ(step.drawnLines, 2U);
  EXPECT_EQ(step.drawnEdges, 6U);
  EXPECT_EQ(step.releasedLines, 0U);
  EXPECT_DOUBLE_EQ(step.costNs, 5.0 + 2.0 + 3.0 + 120.0 + 26.0 + 42.0);
  // Chunk 0's step releases both copies of the rebuild before but draws
  // only its own line.
  const RebuildStep first = StepInCell(polylines, Layout(2, 2), FullModel(), 0, kColumnAt0, kRowAt0);
  EXPECT_EQ(first.enteredLines, 1U);
  EXPECT_EQ(first.clippedEdges, 2U);
  EXPECT_EQ(first.drawnLines, 1U);
  EXPECT_EQ(first.drawnEdges, 2U);
  EXPECT_EQ(first.releasedLines, 2U);
  EXPECT_DOUBLE_EQ(first.costNs, 5.0 + 2.0 + 3.0 + 60.0 + 13.0 + 14.0 + 22.0);
}

TEST(SlowestStepTest, FindsTheChunkAndCellWithTheMostWork) {
  // Chunk 0: two long polylines 50 degrees apart, never in one view.
  // Chunk 1: two shorter ones 6 degrees apart, both in the views of a cell
  // between them.
  const std::vector<PolylineRecord> polylines = {
      Box(0.0, 40.0, 1.0, 41.0, 11),
      Box(50.0, 40.0, 51.0, 41.0, 11),
      Box(10.0, 40.0, 11.0, 41.0, 7),
      Box(16.0, 40.0, 17.0, 41.0, 7),
  };
  const ChunkCounts figures = Layout(4, 2);
  const RebuildCostModel work;  // one per box test and per clipped edge
  const RebuildStep step = FindSlowestRebuildStep(polylines, figures, work);
  ASSERT_TRUE(step.found);
  EXPECT_EQ(step.chunk, 1U);
  EXPECT_EQ(step.boxTests, 2U);
  EXPECT_EQ(step.enteredLines, 2U);
  EXPECT_EQ(step.clippedEdges, 12U);
  EXPECT_DOUBLE_EQ(step.costNs, 14.0);
  // The first cell whose views meet both boxes: the views of the cell at
  // 11.5 reach to 16.0 and only touch the second box; those at 12.0 reach
  // from 8.0 to 16.5.
  EXPECT_EQ(step.cellLongitude, 12.0);

  // Where only box tests cost, the two chunks cost the same and the first
  // is reported; where only edges cost, chunk 1's 12 edges win.
  RebuildCostModel boxesOnly;
  boxesOnly.clippedEdgeNs = 0.0;
  EXPECT_EQ(FindSlowestRebuildStep(polylines, figures, boxesOnly).chunk, 0U);
  RebuildCostModel edgesOnly;
  edgesOnly.boxTestNs = 0.0;
  EXPECT_EQ(FindSlowestRebuildStep(polylines, figures, edgesOnly).clippedEdges, 12U);
  // A step draws the chunks scanned so far, and only chunk 0's step
  // releases. With drawing alone chunk 1's step, which draws its own two
  // lines in one view, is the slowest; with the release as well chunk 0's,
  // in view of both of chunk 1's lines, which it does not draw yet.
  RebuildCostModel drawingOnly;
  drawingOnly.boxTestNs = 0.0;
  drawingOnly.clippedEdgeNs = 0.0;
  drawingOnly.drawnEdgeNs = 1.0;
  const RebuildStep drawing = FindSlowestRebuildStep(polylines, figures, drawingOnly);
  EXPECT_EQ(drawing.chunk, 1U);
  EXPECT_EQ(drawing.drawnEdges, 12U);
  EXPECT_DOUBLE_EQ(drawing.costNs, 12.0);
  RebuildCostModel drawingAndRelease = drawingOnly;
  drawingAndRelease.releasedLineNs = 100.0;
  const RebuildStep release = FindSlowestRebuildStep(polylines, figures, drawingAndRelease);
  EXPECT_EQ(release.chunk, 0U);
  EXPECT_EQ(release.releasedLines, 2U);
  EXPECT_EQ(release.drawnEdges, 0U);
  EXPECT_DOUBLE_EQ(release.costNs, 200.0);
}

TEST(SlowestStepTest, NoPolylinesNoStep) {
  EXPECT_FALSE(FindSlowestRebuildStep({}, Layout(0, 1), RebuildCostModel{}).found);
}

TEST(SlowestStepTest, BoxesFarOffTheGlobeStayOnItsGrid) {
  // A file the checker reports as broken still gets a step, over the cells
  // of the globe, not an endless grid.
  const std::vector<PolylineRecord> polylines = {
      Box(-1.0e300, -1.0e300, 1.0e300, 1.0e300, 4),
      Box(0.0, 0.0, 1.0, 1.0, 2),
  };
  const RebuildStep step = FindSlowestRebuildStep(polylines, Layout(2, 1), FullModel());
  ASSERT_TRUE(step.found);
  EXPECT_TRUE(step.inView);
  EXPECT_EQ(step.clippedEdges, 4U);
  EXPECT_GE(step.cellLongitude, -184.5);
  EXPECT_LE(step.cellLongitude, 184.5);
}

// A header may announce millions of chunks for a few lines: every empty
// chunk before the last costs what the first empty one costs, so the
// estimate is that of three chunks, made in no more time.
TEST(SlowestStepTest, ChunksBeyondTheLinesCostWhatTheFirstEmptyOneCosts) {
  const std::vector<PolylineRecord> polylines = {Box(0.0, 0.0, 1.0, 1.0, 3), Box(0.5, 0.5, 2.0, 2.0, 5)};
  ChunkCounts many;
  many.segmentCount = 180000000;
  many.chunkCount = 60000000;
  many.chunkSize = 3;
  ChunkCounts three;
  three.segmentCount = 9;
  three.chunkCount = 3;
  three.chunkSize = 3;
  RebuildCostModel boxesDear = FullModel();
  boxesDear.boxTestNs = 1000.0;  // the empty chunks' box tests decide
  for (const RebuildCostModel& model : {FullModel(), boxesDear}) {
    const RebuildStep expected = FindSlowestRebuildStep(polylines, three, model);
    const RebuildStep step = FindSlowestRebuildStep(polylines, many, model);
    EXPECT_DOUBLE_EQ(step.costNs, expected.costNs);
    EXPECT_EQ(step.chunk, expected.chunk);
  }
}

// Random boxes: the slowest step is the greatest cost that any chunk has in
// any cell, found here by counting every cell polyline by polyline. Small
// boxes overlap in runs of rows; wide ones span most of the area, and with
// more chunks than polylines every step but the last scans nothing.
TEST(SlowestStepTest, AgreesWithABruteForceScanOfTheCells) {
  const struct {
    unsigned seed;
    std::uint32_t polylines, chunks;
    double largest;  // degrees of a box's side
  } cases[] = {
      // clang-format off
      {19, 60, 3, 3.0},   // small boxes, three chunks
      {23, 60, 1, 3.0},   // one chunk
      {29, 60, 7, 30.0},  // wide boxes, chunks of 8 and a last one of 12
      {31, 5, 9, 30.0},   // chunk size 0
      // clang-format on
  };
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> longitude(-20.0, 20.0);
    std::uniform_real_distribution<double> latitude(30.0, 60.0);
    std::uniform_real_distribution<double> size(0.0, c.largest);
    std::uniform_int_distribution<std::uint32_t> points(0, 40);
    std::vector<PolylineRecord> polylines;
    for (std::uint32_t i = 0; i < c.polylines; ++i) {
      const double x = longitude(random);
      const double y = latitude(random);
      polylines.push_back(Box(x, y, x + size(random), y + size(random), points(random)));
    }
    const ChunkCounts figures = Layout(c.polylines, c.chunks);
    const RebuildCostModel model = FullModel();
    const RebuildStep step = FindSlowestRebuildStep(polylines, figures, model);
    ASSERT_TRUE(step.found);
    double worst = 0.0;
    for (std::uint32_t chunk = 0; chunk < c.chunks; ++chunk) {
      // Cells from 40 degrees west to 60 east, 10 to 95 north, beyond all boxes' views.
      for (std::int64_t column = 280; column <= 480; ++column) {
        for (std::int64_t row = 200; row <= 370; ++row) {
          const double cost = StepInCell(polylines, figures, model, chunk, column, row).costNs;
          worst = cost > worst ? cost : worst;
        }
      }
    }
    EXPECT_NEAR(step.costNs, worst, worst * 1e-12) << "seed " << c.seed;
    // The step reported is the work of its cell counted again.
    const std::int64_t column = std::llround((step.cellLongitude + 180.0) / model.gridCellDeg);
    const std::int64_t row = std::llround((step.cellLatitude + 90.0) / model.gridCellDeg);
    EXPECT_NEAR(StepInCell(polylines, figures, model, step.chunk, column, row).costNs, step.costNs, worst * 1e-12)
        << "seed " << c.seed;
  }
}

}  // namespace

}  // namespace linesetlayout
