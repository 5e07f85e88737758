// The slowest step of a layout whose chunks are mostly empty, found with
// the empty chunks taken as one: the same step as the full scan, and a
// chunk count of 32 bits found without a table of that many chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "bounded_rebuild_step.h"
#include "check_fixtures.h"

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

TEST(BoundedRebuildStepTest, EmptyChunksTakenAsOneGiveTheFullScansStep) {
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
    const RebuildStep full = FindSlowestRebuildStep(check.polylines, check.figures, model);
    const RebuildStep bounded = FindSlowestRebuildStepOf(check, model);
    ASSERT_EQ(bounded.chunk, full.chunk) << "trial " << trial << ", " << check.figures.chunkCount << " chunks";
    EXPECT_EQ(bounded.costNs, full.costNs) << "trial " << trial;
    EXPECT_EQ(bounded.cellLongitude, full.cellLongitude) << "trial " << trial;
    EXPECT_EQ(bounded.cellLatitude, full.cellLatitude) << "trial " << trial;
    EXPECT_EQ(bounded.boxTests, full.boxTests) << "trial " << trial;
    EXPECT_EQ(bounded.drawnEdges, full.drawnEdges) << "trial " << trial;
    EXPECT_EQ(bounded.releasedLines, full.releasedLines) << "trial " << trial;
  }
}

TEST(BoundedRebuildStepTest, AChunkCountOf32BitsIsScannedAsThreeChunks) {
  const LineSetCheck check = Check("1 4294967295 30\n1 0 0 1 1 2\n0 0.5\n1 1\n");
  EXPECT_EQ(check.figures.chunkCount, 4294967295U);
  EXPECT_EQ(FiguresForModel(check.figures).chunkCount, 3U);
  const RebuildStep step = FindSlowestRebuildStepOf(check, RebuildCostModel());
  ASSERT_TRUE(step.found);
  EXPECT_EQ(step.chunk, 4294967294U);  // the last chunk holds the polyline
  EXPECT_EQ(step.clippedEdges, 1U);
  // A layout with a polyline in every chunk is scanned as it is.
  EXPECT_EQ(FiguresForModel(Check(kTwoPolylines).figures).chunkCount, 1U);
}

}  // namespace
