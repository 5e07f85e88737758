// The cost model file: NAME=value lines, comments, names it does not use.
#include <gtest/gtest.h>

#include <string>

#include "check_fixtures.h"
#include "cost_model.h"

namespace {

// Covers what the format allows besides plain lines: a comment line, an empty line, spaces around
// the name and the equals sign, a comment after a value, and CHUNK_POLYLINES, a name that is not
// refused though nothing here reads it back.
TEST(CostModelTest, ReadsTheNamedConstants) {
  RebuildCostModel model;
  std::string error;
  ASSERT_TRUE(ParseCostModel("# rebuild costs, measured\n"
                             "BOX_TEST_NS=3.5\n"
                             "\n"
                             "  CLIPPED_EDGE_NS = 120   # with its trace line\n"
                             "CHUNK_POLYLINES=5000\n"
                             "FRAME_BUDGET_MS=4\n",
                             model, error))
      << error;
  // Exact comparison works because 3.5, 120 and 4 have exact binary values.
  EXPECT_EQ(model.boxTestNs, 3.5);
  EXPECT_EQ(model.clippedEdgeNs, 120.0);
  EXPECT_EQ(model.frameBudgetMs, 4.0);
}

TEST(CostModelTest, RefusesIncompleteOrMalformedFiles) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"BOX_TEST_NS=3\n", "needs BOX_TEST_NS and CLIPPED_EDGE_NS"},
      {"CLIPPED_EDGE_NS=3\n", "needs BOX_TEST_NS and CLIPPED_EDGE_NS"},
      {"BOX_TEST_NS=3\nCLIPPED_EDGE_NS=fast\n", "line 2: CLIPPED_EDGE_NS needs a number"},
      {"BOX_TEST_NS=-1\nCLIPPED_EDGE_NS=3\n", "line 1: BOX_TEST_NS needs a number of 0 or more"},
      {"BOX_TEST_NS 3\n", "line 1: expected NAME=value"},
  };
  for (const auto& c : cases) {
    RebuildCostModel model;
    std::string error;
    EXPECT_FALSE(ParseCostModel(c.text, model, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(CostModelTest, ReadsAFileAndSaysWhenItIsMissing) {
  // These two constants are enough for the reader; the others may be left out.
  const TextFile file("BOX_TEST_NS=2\nCLIPPED_EDGE_NS=50\n", "rebuild-cost.txt");
  RebuildCostModel model;
  std::string error;
  ASSERT_TRUE(ReadCostModel(file.path(), model, error)) << error;
  EXPECT_EQ(model.clippedEdgeNs, 50.0);
  EXPECT_FALSE(ReadCostModel(file.path() + ".missing", model, error));
  // The message doesn't contain the path.
  EXPECT_EQ(error, "cannot open it");
  // Only the end of the path is compared, as its start depends on where the source tree lies.
  EXPECT_NE(DefaultCostModelPath().find("/scripts/lib/rebuild-cost.txt"), std::string::npos);
}

}  // namespace
