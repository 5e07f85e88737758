// The chunk layout the rebuild follows, and the slowest step over the grid
// of views compared with a brute-force scan of the same views.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rebuild_cost.h"

namespace {

LineSetFigures Layout(std::uint32_t polylines, std::uint32_t chunks) {
  LineSetFigures figures;
  figures.segmentCount = polylines;
  figures.chunkCount = chunks;
  figures.chunkSize = polylines / chunks;
  return figures;
}

TEST(ChunkLayoutTest, ChunksAsTheRebuildScansThem) {
  const struct {
    std::uint32_t polylines, chunks, index, chunk;
  } cases[] = {
      {10, 2, 4, 0},  // chunk 0 holds 0..4
      {10, 2, 5, 1},  // chunk 1 from 5 on
      {10, 2, 9, 1},
      {7, 2, 5, 1},  // chunks of 3: the last takes the remainder, 3..6
      {7, 2, 6, 1},
      {7, 3, 6, 2},  // chunks of 2; 6 is beyond 3 x 2, in the last chunk
      {3, 5, 0, 4},  // chunk size 0: only the last step scans, all of them
      {3, 5, 2, 4},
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

TEST(EdgesInViewTest, StrictBoxTestOfTheRebuild) {
  // The view centred at (0, 0) reaches from -4 to 4 on both axes.
  const std::vector<PolylineRecord> polylines = {
      Box(4.0, 0.0, 5.0, 1.0, 2),     // touches the view's east edge: not entered
      Box(-5.0, 0.0, -4.0, 1.0, 3),   // touches its west edge: not entered
      Box(3.9, 3.9, 9.0, 9.0, 5),     // overlaps a corner: 4 edges
      Box(-1.0, -1.0, 1.0, 1.0, 1),   // inside, but a single point has no edge
      Box(-1.0, -4.5, 1.0, -4.0, 9),  // touches the south edge: not entered
  };
  EXPECT_EQ(EdgesInView(polylines, Layout(5, 1), 0, 0.0, 0.0), 4U);
}

TEST(SlowestStepTest, FindsTheChunkAndViewWithTheMostWork) {
  // Chunk 0: two long polylines 50 degrees apart, never in one view.
  // Chunk 1: two shorter ones 6 degrees apart, both in a view between them.
  const std::vector<PolylineRecord> polylines = {
      Box(0.0, 40.0, 1.0, 41.0, 11),
      Box(50.0, 40.0, 51.0, 41.0, 11),
      Box(10.0, 40.0, 11.0, 41.0, 7),
      Box(16.0, 40.0, 17.0, 41.0, 7),
  };
  const LineSetFigures figures = Layout(4, 2);
  const RebuildStep step = FindSlowestRebuildStep(polylines, figures, nullptr);
  ASSERT_TRUE(step.found);
  EXPECT_EQ(step.chunk, 1U);
  EXPECT_EQ(step.boxTests, 2U);
  EXPECT_EQ(step.clippedEdges, 12U);
  EXPECT_EQ(EdgesInView(polylines, figures, 1, step.centreLongitude, step.centreLatitude), 12U);

  // Where only box tests cost, the two chunks cost the same and the first
  // is reported; where only edges cost, chunk 1's 12 edges win.
  const RebuildCostModel boxesOnly{1000.0, 0.0, 0.0};
  EXPECT_EQ(FindSlowestRebuildStep(polylines, figures, &boxesOnly).chunk, 0U);
  const RebuildCostModel edgesOnly{0.0, 1000.0, 0.0};
  EXPECT_EQ(FindSlowestRebuildStep(polylines, figures, &edgesOnly).clippedEdges, 12U);
  EXPECT_DOUBLE_EQ(StepCostNs(RebuildCostModel{2.0, 30.0, 0.0}, 2, 12), 364.0);
}

TEST(SlowestStepTest, NoPolylinesNoStep) {
  EXPECT_FALSE(FindSlowestRebuildStep({}, Layout(0, 1), nullptr).found);
}

// Random boxes in three chunks: the grid's answer is the most edges that
// any view on the same grid meets, found here by testing every view.
TEST(SlowestStepTest, AgreesWithABruteForceScanOfTheGrid) {
  std::mt19937 random(19);
  std::uniform_real_distribution<double> longitude(-20.0, 20.0);
  std::uniform_real_distribution<double> latitude(30.0, 60.0);
  std::uniform_real_distribution<double> size(0.0, 3.0);
  std::uniform_int_distribution<std::uint32_t> points(0, 40);
  std::vector<PolylineRecord> polylines;
  for (int i = 0; i < 60; ++i) {
    const double x = longitude(random);
    const double y = latitude(random);
    polylines.push_back(Box(x, y, x + size(random), y + size(random), points(random)));
  }
  const LineSetFigures figures = Layout(60, 3);
  const RebuildCostModel model{10.0, 100.0, 0.0};
  const RebuildStep step = FindSlowestRebuildStep(polylines, figures, &model);
  ASSERT_TRUE(step.found);
  const double grid = step.gridStepDegrees;
  ASSERT_EQ(grid, kFinestGridStepDegrees);
  double worst = 0.0;
  for (std::uint32_t chunk = 0; chunk < 3; ++chunk) {
    for (double x = -30.0; x <= 30.0; x += grid) {
      for (double y = 20.0; y <= 70.0; y += grid) {
        const double cost = StepCostNs(model, 20, EdgesInView(polylines, figures, chunk, x, y));
        worst = cost > worst ? cost : worst;
      }
    }
  }
  EXPECT_EQ(StepCostNs(model, step.boxTests, step.clippedEdges), worst);
  EXPECT_EQ(EdgesInView(polylines, figures, step.chunk, step.centreLongitude, step.centreLatitude),
            step.clippedEdges);
}

}  // namespace
