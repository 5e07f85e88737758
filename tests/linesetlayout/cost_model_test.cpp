// The cost model file: NAME=value lines, comments, names it does not use.
#include <gtest/gtest.h>

#include <string>

#include "cost_model.h"
#include "temp_folder.h"

namespace linesetlayout {

namespace {

const char kWholeModel[] =
    "GRID_CELL_DEG=0.5\n"
    "STEP_NS=22\n"
    "BOX_TEST_NS=1\n"
    "ENTERED_LINE_NS=34\n"
    "RELEASED_LINE_NS=28\n"
    "CLIPPED_EDGE_NS=205\n"
    "DRAWN_LINE_NS=2.5\n"
    "DRAWN_EDGE_NS=14.1\n";

TEST(CostModelTest, ReadsTheNamedConstants) {
  RebuildCostModel model;
  std::string error;
  // The added lines cover what the parser lets pass: a leading comment, an empty line, spaces
  // around the name and the '=', a comment after a value, and a name it has no field for.
  // CLIPPED_EDGE_NS comes twice, 205 and then 120, and the later value wins.
  ASSERT_TRUE(ParseCostModel(std::string("# rebuild costs, measured\n") + kWholeModel +
                                 "\n"
                                 "  CLIPPED_EDGE_NS = 120   # with its trace line, given again\n"
                                 "CHUNK_POLYLINES=5000\n"
                                 "FRAME_BUDGET_MS=4\n",
                             model, error))
      << error;
  EXPECT_EQ(model.viewHalfWidthDeg, 4.0) << "the plug-in's widest view";
  EXPECT_EQ(model.gridCellDeg, 0.5);
  EXPECT_EQ(model.stepNs, 22.0);
  EXPECT_EQ(model.boxTestNs, 1.0);
  EXPECT_EQ(model.enteredLineNs, 34.0);
  EXPECT_EQ(model.releasedLineNs, 28.0);
  EXPECT_EQ(model.clippedEdgeNs, 120.0);
  EXPECT_EQ(model.drawnLineNs, 2.5);
  EXPECT_EQ(model.drawnEdgeNs, 14.1);
  EXPECT_EQ(model.frameBudgetMs, 4.0);
}

TEST(CostModelTest, RefusesIncompleteOrMalformedFiles) {
  const std::string whole = kWholeModel;
  // The line must be given exactly as it stands in the model, newline included. Were it not found,
  // `find` would return npos and `erase` would throw std::out_of_range.
  const auto without = [&whole](const std::string& line) {
    std::string text = whole;
    return text.erase(text.find(line), line.size());
  };
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"BOX_TEST_NS=3\n",
       "needs GRID_CELL_DEG, STEP_NS, ENTERED_LINE_NS, RELEASED_LINE_NS, CLIPPED_EDGE_NS, DRAWN_LINE_NS, "
       "DRAWN_EDGE_NS"},
      {without("DRAWN_EDGE_NS=14.1\n"), "needs DRAWN_EDGE_NS"},
      {without("DRAWN_LINE_NS=2.5\n"), "needs DRAWN_LINE_NS"},
      {without("STEP_NS=22\n"), "needs STEP_NS"},
      {whole + "CLIPPED_EDGE_NS=fast\n", "line 9: CLIPPED_EDGE_NS needs a number"},
      {"BOX_TEST_NS=-1\n" + whole, "line 1: BOX_TEST_NS needs a number of 0 or more"},
      {"BOX_TEST_NS 3\n", "line 1: expected NAME=value"},
      {whole + "GRID_CELL_DEG=0\n", "GRID_CELL_DEG at least 0.01"},
      {whole + "GRID_CELL_DEG=0.001\n", "GRID_CELL_DEG at least 0.01"},
  };
  for (const auto& c : cases) {
    RebuildCostModel model;
    std::string error;
    EXPECT_FALSE(ParseCostModel(c.text, model, error)) << c.text;
    // The table holds fragments, so a message may say more around them. The order of names within
    // a fragment does count: the first case pins the order in which the missing constants are
    // listed.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(CostModelTest, ReadsAFileAndSaysWhenItIsMissing) {
  const tolvern_test::TempFolder folder;
  const std::string path = folder.Write("rebuild-cost.txt", std::string(kWholeModel) + "CLIPPED_EDGE_NS=50\n");
  RebuildCostModel model;
  std::string error;
  ASSERT_TRUE(ReadCostModel(path, model, error)) << error;
  EXPECT_EQ(model.clippedEdgeNs, 50.0);
  EXPECT_FALSE(ReadCostModel(path + ".missing", model, error));
  // Compared whole, unlike the parse errors: the message carries no path, so the caller has to add
  // it. The same `error` was passed to the successful read before.
  EXPECT_EQ(error, "cannot open it");
  EXPECT_NE(DefaultCostModelPath().find("/scripts/lib/rebuild-cost.txt"), std::string::npos);
}

// The file make-data lays out chunks with is the checker's default, and it
// holds the whole model.
TEST(CostModelTest, TheDataScriptsModelIsComplete) {
  RebuildCostModel model;
  std::string error;
  ASSERT_TRUE(ReadCostModel(DefaultCostModelPath(), model, error)) << DefaultCostModelPath() << ": " << error;
  EXPECT_GT(model.clippedEdgeNs, 0.0);
  EXPECT_GT(model.gridCellDeg, 0.0);
}

// The model built into the tools is the file of record's, every constant.
// How far a view box reaches is the plug-in's, not the file's.
TEST(CostModelTest, TheViewBoxReachIsThePluginsWhateverTheFileSays) {
  RebuildCostModel model;
  std::string error;
  // The value 9 is accepted without an error but has no effect, and the reach stays 4. The name is
  // thus treated like one the model does not use.
  ASSERT_TRUE(ParseCostModel(std::string("VIEW_HALF_WIDTH_DEG=9\n") + kWholeModel, model, error)) << error;
  EXPECT_EQ(model.viewHalfWidthDeg, kWidestViewReachDeg);
  EXPECT_EQ(kWidestViewReachDeg, 4.0);
}

TEST(CostModelTest, TheBuiltInModelIsTheDataScriptsModel) {
  RebuildCostModel fromFile;
  std::string error;
  ASSERT_TRUE(ReadCostModel(DefaultCostModelPath(), fromFile, error)) << error;
  const RebuildCostModel builtIn = BuiltInCostModel();
  // Pointers to members let one loop compare the two models field by field. A constant added to
  // RebuildCostModel is compared only once it is listed here.
  const double RebuildCostModel::*constants[] = {
      &RebuildCostModel::viewHalfWidthDeg, &RebuildCostModel::gridCellDeg,   &RebuildCostModel::stepNs,
      &RebuildCostModel::boxTestNs,        &RebuildCostModel::enteredLineNs, &RebuildCostModel::releasedLineNs,
      &RebuildCostModel::clippedEdgeNs,    &RebuildCostModel::drawnLineNs,   &RebuildCostModel::drawnEdgeNs,
      &RebuildCostModel::frameBudgetMs,
  };
  for (const auto constant : constants) {
    // Exact equality of doubles is meant: the built-in number and the one in the file must come
    // out as the same value, so changing either alone fails here.
    EXPECT_EQ(builtIn.*constant, fromFile.*constant);
  }
  // Not the defaults of a model with no file.
  EXPECT_NE(builtIn.clippedEdgeNs, RebuildCostModel{}.clippedEdgeNs);
}

}  // namespace

}  // namespace linesetlayout
