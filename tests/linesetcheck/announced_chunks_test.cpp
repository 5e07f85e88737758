// The slowest step of a file whose header announces more chunks than it
// holds polylines, as the checker reads the header: every chunk but the
// last is empty, and the step is found without a table of that many chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check_fixtures.h"
#include "rebuild_cost.h"

namespace linesetcheck {

using linesetlayout::RebuildCostModel;
using linesetlayout::RebuildStep;
using linesetlayout::ViewCells;

namespace {

RebuildCostModel Model() {
  RebuildCostModel model;
  model.stepNs = 1000.0;
  model.boxTestNs = 700.0;
  model.enteredLineNs = 9000.0;
  model.releasedLineNs = 30000.0;  // dear enough that chunk 0 can be the slowest
  model.clippedEdgeNs = 100.0;
  model.drawnEdgeNs = 50.0;
  return model;
}

// The cells of the area the boxes below can be seen from (36 degrees west
// to 38 east, 36 south to 37 north) that a scan of every cell needs: those
// some polyline counts for, and one that none does. In a cell that no
// polyline counts for, a step costs its box tests alone, the least it can
// cost in any cell, so one such cell stands for all of them.
std::vector<std::pair<std::int64_t, std::int64_t>> CellsToScan(const LineSetCheck& check,
                                                               const RebuildCostModel& model) {
  std::vector<ViewCells> views;
  for (const PolylineRecord& polyline : check.polylines) {
    views.push_back(CellsOf(polyline, model));
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> cells;
  bool emptyCellTaken = false;
  for (std::int64_t column = 288; column <= 436; ++column) {
    for (std::int64_t row = 108; row <= 254; ++row) {
      bool counted = false;
      for (const ViewCells& view : views) {
        counted = counted || view.Holds(column, row);
      }
      if (counted || !emptyCellTaken) {
        cells.emplace_back(column, row);
        emptyCellTaken = emptyCellTaken || !counted;
      }
    }
  }
  return cells;
}

// The costliest step over every chunk of the file and every cell of that
// area, counted polyline by polyline.
double WorstStepOfEveryChunk(const LineSetCheck& check, const RebuildCostModel& model) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> cells = CellsToScan(check, model);
  double worst = 0.0;
  for (std::uint32_t chunk = 0; chunk < check.figures.chunkCount; ++chunk) {
    for (const auto& [column, row] : cells) {
      const double cost = StepInCell(check.polylines, check.figures, model, chunk, column, row).costNs;
      worst = cost > worst ? cost : worst;
    }
  }
  return worst;
}

TEST(AnnouncedChunksTest, EmptyChunksCostWhatAScanOfEveryChunkFinds) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> place(-30.0, 30.0);
  for (int trial = 0; trial < 200; ++trial) {
    LineSetCheck check;
    const std::uint32_t polylines = 1 + random() % 4;
    for (std::uint32_t i = 0; i < polylines; ++i) {
      const double x = place(random);
      const double y = place(random);
      check.polylines.push_back(PolylineRecord{x, y, x + 2.0, y + 1.0, static_cast<std::uint32_t>(random() % 40)});
    }
    check.figures.segmentCount = polylines + random() % 3;  // records the file did not reach are empty
    check.figures.chunkCount = check.figures.segmentCount + 1 + random() % 12;
    check.figures.chunkSize = 0;
    const RebuildCostModel model = Model();
    const RebuildStep step = FindSlowestRebuildStep(check.polylines, check.figures, model);
    ASSERT_TRUE(step.found) << "trial " << trial;
    const double worst = WorstStepOfEveryChunk(check, model);
    EXPECT_NEAR(step.costNs, worst, worst * 1e-12) << "trial " << trial << ", " << check.figures.chunkCount
                                                   << " chunks";
    // The step reported is the work of its own chunk and cell.
    if (step.inView) {
      const std::int64_t column = std::llround((step.cellLongitude + 180.0) / model.gridCellDeg);
      const std::int64_t row = std::llround((step.cellLatitude + 90.0) / model.gridCellDeg);
      EXPECT_NEAR(StepInCell(check.polylines, check.figures, model, step.chunk, column, row).costNs, step.costNs,
                  worst * 1e-12)
          << "trial " << trial;
    }
  }
}

TEST(AnnouncedChunksTest, AChunkCountOf32BitsIsWeighedAsThreeChunks) {
  const LineSetCheck check = Check("1 4294967295 30\n1 0 0 1 1 2\n0 0.5\n1 1\n");
  EXPECT_EQ(check.figures.chunkCount, 4294967295U);
  EXPECT_EQ(ChunksToWeigh(check.figures, check.polylines.size()),
            (std::vector<std::uint32_t>{0, 1, 4294967294U}));
  const RebuildStep step = FindSlowestRebuildStep(check.polylines, check.figures, RebuildCostModel());
  ASSERT_TRUE(step.found);
  EXPECT_EQ(step.chunk, 4294967294U);  // the last chunk holds the polyline
  EXPECT_EQ(step.clippedEdges, 1U);
  // A layout with a polyline in every chunk weighs each of them.
  std::string twoChunks = kTwoPolylines;
  twoChunks.replace(0, 6, "2 2 30");
  const LineSetCheck two = Check(twoChunks);
  ASSERT_EQ(two.figures.chunkCount, 2U);
  EXPECT_EQ(ChunksToWeigh(two.figures, two.polylines.size()), (std::vector<std::uint32_t>{0, 1}));
}

}  // namespace

}  // namespace linesetcheck
