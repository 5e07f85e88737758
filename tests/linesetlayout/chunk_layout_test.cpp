// The chunk layout on small hand-made line sets, with cost models made for
// each case: the budget rule (the fewest chunks whose estimated slowest step
// fits), each term of the estimate, the grid of view centres, the
// interleaving of areas over the chunks, the evening out of the polyline
// count, and the file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chunk_layout.h"
#include "converter_output.h"
#include "line_set_writer.h"
#include "rebuild_cost.h"

namespace linesetlayout {

namespace {

// A model with the widest view box reaching 4 degrees and a grid of 0.5
// degrees, as the real one.
RebuildCostModel Model(double step, double box, double entered, double edge, double released = 0.0,
                       double drawn = 0.0) {
  RebuildCostModel model;
  model.viewHalfWidthDeg = 4.0;
  model.gridCellDeg = 0.5;
  model.stepNs = step;
  model.boxTestNs = box;
  model.enteredLineNs = entered;
  model.clippedEdgeNs = edge;
  model.releasedLineNs = released;
  model.drawnEdgeNs = drawn;
  return model;
}

// Only the edges in view cost: a microsecond each.
const RebuildCostModel kEdges = Model(0, 0, 0, 1000);

struct Line {
  double x, y;
  int edges;
};

// Converter output: per line, EDGES + 1 points eastwards from (x, y) in
// steps of 0.01 degrees.
std::string ConverterOutput(const std::vector<Line>& lines) {
  std::string text = std::to_string(lines.size()) + "\n";
  char buffer[128];
  for (const Line& line : lines) {
    const int points = line.edges + 1;
    std::snprintf(buffer, sizeof buffer, "0 %f %f %f %f %d\n", line.x, line.y, line.x + 0.01 * (points - 1), line.y,
                  points);
    text += buffer;
    for (int k = 0; k < points; ++k) {
      std::snprintf(buffer, sizeof buffer, "%f %f\n", line.x + 0.01 * k, line.y);
      text += buffer;
    }
  }
  return text;
}

std::vector<Line> Repeated(const Line& line, int times) {
  return std::vector<Line>(static_cast<std::size_t>(times), line);
}

std::string BudgetText(double ms) {
  std::ostringstream text;
  text << ms;
  return text.str();
}

struct Laid {
  bool ok = false;
  std::string error;
  ChunkLayout layout;
  std::string file;  // the line set written, threshold 30
};

Laid LayOut(const std::vector<Line>& lines, const RebuildCostModel& model, double budgetMs, std::uint32_t chunks = 0) {
  Laid laid;
  ConvertedSet set;
  EXPECT_TRUE(ParseConvertedSet(ConverterOutput(lines), set, laid.error)) << laid.error;
  LayoutRequest request;
  request.frameBudgetMs = budgetMs;
  request.frameBudgetText = BudgetText(budgetMs);
  request.chunks = chunks;
  laid.ok = ChooseChunkLayout(set.Records(), model, request, laid.layout, laid.error);
  if (laid.ok) {
    std::ostringstream out;
    WriteLineSet(set, laid.layout, 30, out);
    laid.file = out.str();
  }
  return laid;
}

// The polyline headers of a line-set file, in file order, and its points.
struct WrittenSet {
  std::string header;
  std::vector<std::vector<double>> polylines;  // id minX minY maxX maxY count
  std::vector<std::string> points;
};

WrittenSet Read(const std::string& file) {
  WrittenSet set;
  std::istringstream in(file);
  std::getline(in, set.header);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> values;
    double value = 0.0;
    while (fields >> value) {
      values.push_back(value);
    }
    if (values.size() == 6) {
      set.polylines.push_back(values);
    } else {
      set.points.push_back(line);
    }
  }
  return set;
}

std::int64_t Ns(double value) { return std::llround(value); }

// Twelve polylines of two edges at one place: 24 edges in view, 24 us in
// one chunk.
const std::vector<Line> kTwelve = Repeated({10, 50, 2}, 12);

TEST(BudgetRuleTest, TheFewestChunksThatFitAndNoFewer) {
  const struct {
    double budgetMs;
    std::uint32_t chunks;
    std::int64_t worstNs;
  } cases[] = {
      // clang-format off
      {0.024, 1, 24000},   // exactly one chunk's cost
      {0.1, 1, 24000},     // well within one chunk
      {0.0239, 2, 12000},  // just below one chunk
      {0.012, 2, 12000},   // exactly two chunks' cost
      {0.0119, 3, 8000},
      {0.006, 4, 6000},
      {0.002, 12, 2000},   // one polyline per chunk
      // clang-format on
  };
  for (const auto& c : cases) {
    const Laid laid = LayOut(kTwelve, kEdges, c.budgetMs);
    ASSERT_TRUE(laid.ok) << c.budgetMs << ": " << laid.error;
    EXPECT_EQ(laid.layout.chunks, c.chunks) << c.budgetMs;
    EXPECT_EQ(Ns(laid.layout.worst.costNs), c.worstNs) << c.budgetMs;
    EXPECT_EQ(laid.layout.pieces.size(), 12U) << c.budgetMs;
    EXPECT_FALSE(laid.layout.meetsNoBudget) << c.budgetMs;
  }
  EXPECT_EQ(Read(LayOut(kTwelve, kEdges, 0.0119).file).header, "12 3 30");
}

TEST(BudgetRuleTest, ABudgetNoLayoutMeetsGivesOnePolylinePerChunk) {
  const Laid laid = LayOut(kTwelve, kEdges, 0.001);
  ASSERT_TRUE(laid.ok) << laid.error;
  EXPECT_EQ(laid.layout.chunks, 12U);
  EXPECT_TRUE(laid.layout.meetsNoBudget);
}

TEST(BudgetRuleTest, ABudgetBelowAnEmptyStepIsRefused) {
  const Laid laid = LayOut(kTwelve, Model(5000000, 0, 0, 0), 4);
  EXPECT_FALSE(laid.ok);
  EXPECT_NE(laid.error.find("below the cost of an empty step"), std::string::npos) << laid.error;
  EXPECT_NE(laid.error.find("--frame-budget"), std::string::npos) << laid.error;
}

// Ten polylines of one edge, ten degrees apart: no view box holds two.
const std::vector<Line> kApart = {{-50, 50, 1}, {-40, 50, 1}, {-30, 50, 1}, {-20, 50, 1}, {-10, 50, 1},
                                  {0, 50, 1},   {10, 50, 1},  {20, 50, 1},  {30, 50, 1},  {40, 50, 1}};

TEST(EstimateTermsTest, EachTermOfTheModelCounts) {
  const struct {
    double step, box, entered, edge;
    std::uint32_t chunks;
    std::int64_t worstNs;
  } cases[] = {
      // clang-format off
      {500, 0, 0, 0, 1, 500},      // the step alone
      {0, 100, 0, 0, 1, 1000},     // a box test for each of the ten polylines
      {0, 100, 0, 0, 2, 500},      // five in each of two chunks
      {0, 0, 70, 0, 1, 70},        // one polyline entered in any view
      {0, 0, 0, 9, 1, 9},          // its one edge clipped
      {5, 100, 70, 9, 2, 584},     // all of them: 5 + 5 x 100 + 70 + 9
      // clang-format on
  };
  for (const auto& c : cases) {
    const Laid laid = LayOut(kApart, Model(c.step, c.box, c.entered, c.edge), 1000, c.chunks);
    ASSERT_TRUE(laid.ok) << laid.error;
    EXPECT_EQ(Ns(laid.layout.worst.costNs), c.worstNs)
        << "step " << c.step << ", box " << c.box << ", entered " << c.entered << ", edge " << c.edge << ", "
        << c.chunks << " chunks";
  }
}

TEST(EstimateTermsTest, TheFirstStepReleasesAndEveryFrameDraws) {
  const RebuildCostModel release = Model(0, 0, 0, 1000, 100);
  // Each chunk's 12 us, and the first step's release of all 12 copies.
  EXPECT_EQ(Ns(LayOut(kTwelve, release, 1000, 2).layout.worst.costNs), 13200);
  // In one chunk the step releases and enters every polyline.
  EXPECT_EQ(Ns(LayOut(kTwelve, release, 1000, 1).layout.worst.costNs), 25200);
  // The budget counts the release: 12.5 us do not hold two chunks.
  EXPECT_EQ(LayOut(kTwelve, release, 0.0125).layout.chunks, 3U);
  // 24 edges drawn at 10 ns each on top of each chunk's 12 us.
  EXPECT_EQ(Ns(LayOut(kTwelve, Model(0, 0, 0, 1000, 0, 10), 1000, 2).layout.worst.costNs), 12240);
}

// Drawing everything in view (the last step's frame draws the whole
// visible set) and releasing the copies of the rebuild before (the first
// step) cost as much whatever the chunk count, as do the step and one box
// test. Over the budget no count fits, and the layout is refused before
// any count is tried; as the two fall in different steps, the greater of
// them decides. 400 two-edge polylines at one place, each clipped edge 1 us.
TEST(LayoutFloorTest, ABudgetBelowTheFloorIsRefusedAtOnce) {
  const std::vector<Line> crowd = Repeated({10, 50, 2}, 400);
  const struct {
    double step, box, drawn, released, budgetMs;
    const char* floorMs;  // nullptr: a count fits
    const char* drawnMs;
    const char* releasedMs;
    const char* fixedMs;
  } cases[] = {
      // clang-format off
      {0, 0, 50, 0, 0.03, "0.04", "0.04", "0", "0"},            // drawing alone
      {0, 0, 0, 100, 0.03, "0.04", "0", "0.04", "0"},           // releasing alone
      {0, 0, 25, 50, 0.0199, "0.02", "0.02", "0.02", "0"},      // both, the greater just over
      {0, 0, 25, 100, 0.0399, "0.04", "0.02", "0.04", "0"},     // the release the greater
      {2000, 1000, 50, 0, 0.0425, "0.043", "0.04", "0", "0.003"},  // with the step and a box test
      {0, 0, 50, 0, 0.045, nullptr, nullptr, nullptr, nullptr},    // above the floor: a count fits
      {0, 0, 25, 50, 0.03, nullptr, nullptr, nullptr, nullptr},     // both in all, each in its own step
      // clang-format on
  };
  for (const auto& c : cases) {
    const Laid laid = LayOut(crowd, Model(c.step, c.box, 0, 1000, c.released, c.drawn), c.budgetMs);
    const std::string what = "step " + BudgetText(c.step) + ", box " + BudgetText(c.box) + ", drawn " +
                             BudgetText(c.drawn) + ", released " + BudgetText(c.released) + ", budget " +
                             BudgetText(c.budgetMs);
    if (c.floorMs == nullptr) {
      ASSERT_TRUE(laid.ok) << what << ": " << laid.error;
      const double budgetNs = c.budgetMs * 1e6;
      EXPECT_LE(laid.layout.worst.costNs, budgetNs) << what;
      const Laid fewer =
          LayOut(crowd, Model(c.step, c.box, 0, 1000, c.released, c.drawn), 1000, laid.layout.chunks - 1);
      EXPECT_GT(fewer.layout.worst.costNs, budgetNs) << what << ": one chunk fewer does not fit";
      continue;
    }
    EXPECT_FALSE(laid.ok) << what;
    EXPECT_TRUE(laid.layout.tried.empty()) << what << ": refused before any count is tried";
    const std::string floor = c.floorMs;
    for (const std::string& part :
         {"frame budget of " + BudgetText(c.budgetMs) + " ms", std::string("cell at 6 46"), "at least " + floor + " ms",
          "drawing the edges in view " + std::string(c.drawnMs) + " ms",
          "releasing the copies of the rebuild before " + std::string(c.releasedMs) + " ms",
          "the step and a box test " + std::string(c.fixedMs) + " ms", "larger --frame-budget (over " + floor + " ms)",
          std::string("coarser")}) {
      EXPECT_NE(laid.error.find(part), std::string::npos) << what << ": says '" << part << "': " << laid.error;
    }
  }
  // Above the floor but with no count that fits: the finest layout, said so.
  const Laid fallBack = LayOut(crowd, Model(2000, 1000, 0, 1000, 0, 50), 0.0435);
  ASSERT_TRUE(fallBack.ok) << fallBack.error;
  EXPECT_EQ(fallBack.layout.chunks, 400U);
  EXPECT_TRUE(fallBack.layout.meetsNoBudget);
}

// The search for a layout of many chunks finds the count a count-by-count
// search finds: the first from one chunk up whose estimate, forced, fits the
// budget. 1200 polylines of 2 to 4 edges in two areas a degree apart:
// evening out the count cuts a different number of them at each count, so
// the estimate zigzags and a plain bisection would miss the fewest. With
// the drawing of 3600 edges in view taking most of the budget, the bound
// the search starts from is far below the count.
TEST(LayoutSearchTest, FindsTheFewestChunksInFewEstimates) {
  std::vector<Line> many;
  for (int k = 0; k < 1200; ++k) {
    many.push_back(Line{k % 3 != 0 ? 10.0 : 11.0, k % 3 != 0 ? 50.0 : 50.7, 2 + k % 3});
  }
  const struct {
    double drawn, budgetMs;
    std::size_t mostTries;
  } cases[] = {
      // clang-format off
      {0, 0.1, 12},
      {0, 0.07, 12},
      {0, 0.13, 12},
      {100, 0.4, 25},  // the drawing takes most of the budget
      // clang-format on
  };
  for (const auto& c : cases) {
    const RebuildCostModel model = Model(0, 0, 0, 1000, 0, c.drawn);
    const Laid found = LayOut(many, model, c.budgetMs);
    ASSERT_TRUE(found.ok) << found.error;
    std::uint32_t linear = 0;
    double linearNs = 0.0;
    for (std::uint32_t n = 1; n <= 1200 && linear == 0; ++n) {
      const Laid forced = LayOut(many, model, 1000, n);
      if (forced.layout.worst.costNs <= c.budgetMs * 1e6) {
        linear = n;
        linearNs = forced.layout.worst.costNs;
      }
    }
    EXPECT_EQ(found.layout.chunks, linear) << "drawn " << c.drawn << ", budget " << c.budgetMs;
    EXPECT_EQ(found.layout.worst.costNs, linearNs) << "drawn " << c.drawn << ", budget " << c.budgetMs;
    EXPECT_LE(found.layout.tried.size(), c.mostTries) << "drawn " << c.drawn << ", budget " << c.budgetMs;
    bool reported = false;
    for (const TriedCount& tried : found.layout.tried) {
      reported = reported || (tried.chunks == linear && tried.worstNs == linearNs);
    }
    EXPECT_TRUE(reported) << "each count tried is reported";
  }
}

// Two one-edge polylines (0.01 degrees long) a gap apart in longitude. View
// boxes reach 4 degrees, so centres between them see both when the gap is
// below 8 degrees. The grid counts every centre of a 0.5-degree cell, so it
// also sees both a little beyond: up to 8.39 degrees here, where the cell
// from longitude 4 to 4.5 still reaches both.
TEST(ViewGridTest, TheEstimateBoundsEveryCentreOfACell) {
  const struct {
    double gap;
    std::int64_t worstNs;
  } cases[] = {
      // clang-format off
      {7.9, 2000},   // centres between them see both
      {8.3, 2000},   // only the cell's far centres do
      {8.45, 1000},  // no cell reaches both
      {20, 1000},
      // clang-format on
  };
  for (const auto& c : cases) {
    const Laid laid = LayOut({{0.1, 50.1, 1}, {0.11 + c.gap, 50.1, 1}}, kEdges, 1000);
    ASSERT_TRUE(laid.ok) << laid.error;
    EXPECT_EQ(Ns(laid.layout.worst.costNs), c.worstNs) << "gap " << c.gap;
  }
  // The same in latitude, at the grid's south-west corner.
  EXPECT_EQ(Ns(LayOut({{-179.9, -89.9, 1}, {-179.9, -81.9, 1}}, kEdges, 1000).layout.worst.costNs), 2000);
}

// Area A (Baltic), then area B (Patagonia), then A again, as input order:
// 12 polylines in A, 6 in B.
const std::vector<Line> kAreas = [] {
  std::vector<Line> lines = Repeated({20, 60, 3}, 6);
  for (const Line& line : Repeated({-70, -50, 3}, 6)) {
    lines.push_back(line);
  }
  for (const Line& line : Repeated({20.5, 60.5, 3}, 6)) {
    lines.push_back(line);
  }
  return lines;
}();

TEST(InterleavingTest, EachChunkHoldsAnEvenShareOfEveryArea) {
  const Laid laid = LayOut(kAreas, kEdges, 1000, 3);
  ASSERT_TRUE(laid.ok) << laid.error;
  ASSERT_EQ(laid.layout.chunkSize, 6U);
  const WrittenSet written = Read(laid.file);
  ASSERT_EQ(written.polylines.size(), 18U);
  int held[3][2] = {};
  for (std::size_t k = 0; k < written.polylines.size(); ++k) {
    const std::vector<double>& p = written.polylines[k];
    EXPECT_EQ(p[0], static_cast<double>(k)) << "polylines are numbered from 0 in file order";
    ++held[k / 6][p[1] > 0 ? 0 : 1];
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(held[c][0], 4) << "chunk " << c << " holds 4 of area A";
    EXPECT_EQ(held[c][1], 2) << "chunk " << c << " holds 2 of area B";
  }
  // Chosen by budget, the same sharing makes the steps even: 36 edges in
  // view of A, 3 chunks of 12 us.
  const Laid byBudget = LayOut(kAreas, kEdges, 0.012);
  EXPECT_EQ(byBudget.layout.chunks, 3U);
  EXPECT_EQ(Ns(byBudget.layout.worst.costNs), 12000);
  // Every point of the input is in the output.
  std::vector<std::string> in = Read(ConverterOutput(kAreas)).points;
  std::vector<std::string> out = written.points;
  std::sort(in.begin(), in.end());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, in);
}

TEST(InterleavingTest, RanksFollowTheOneDegreeCellsRowByRowFromTheSouthWest) {
  const std::vector<PolylineRecord> polylines = {
      {10.2, 50.2, 10.4, 50.4, 2},      // cell (190, 140)
      {-70.5, -50.5, -70.1, -50.1, 2},  // cell (109, 39): the most southern row first
      {10.6, 50.1, 10.8, 50.3, 2},      // (190, 140) again: after the first, in input order
      {5.0, 50.0, 5.5, 50.5, 2},        // (185, 140): west of them in the same row
      {200.0, 100.0, 200.0, 100.0, 1},  // off the globe: the north-east cell
  };
  EXPECT_EQ(SpatialRanks(polylines), (std::vector<std::uint32_t>{2, 0, 3, 1, 4}));
}

TEST(EvenOutTest, CutsAtTheMiddlePointOrAnInsertedMidpoint) {
  // Seven polylines into 3 chunks become 9: the first two of three points
  // or more (3 and 5 points) are cut at their middle point, the halves
  // sharing it.
  const Laid seven =
      LayOut({{0, 10, 2}, {1, 10, 1}, {2, 10, 4}, {3, 10, 1}, {4, 10, 1}, {5, 10, 1}, {6, 10, 1}}, kEdges, 1000, 3);
  ASSERT_TRUE(seven.ok) << seven.error;
  EXPECT_EQ(seven.layout.pieces.size(), 9U);
  EXPECT_EQ(seven.layout.chunkSize, 3U);
  const WrittenSet written = Read(seven.file);
  EXPECT_EQ(written.header, "9 3 30");
  EXPECT_EQ(written.points.size(), 20U) << "3 + 2 + 5 + 4 x 2 points and one shared point per cut";
  EXPECT_NE(seven.file.find(" 0.000000 10.000000 0.010000 10.000000 2\n"), std::string::npos) << seven.file;
  EXPECT_NE(seven.file.find(" 0.010000 10.000000 0.020000 10.000000 2\n"), std::string::npos) << seven.file;
  EXPECT_NE(seven.file.find(" 2.000000 10.000000 2.020000 10.000000 3\n"), std::string::npos) << seven.file;
  EXPECT_NE(seven.file.find(" 2.020000 10.000000 2.040000 10.000000 3\n"), std::string::npos) << seven.file;

  // Two-point polylines get an inserted midpoint.
  const Laid two = LayOut({{0, 10, 1}, {1, 10, 1}, {2, 10, 1}, {3, 10, 1}, {4, 10, 1}}, kEdges, 1000, 3);
  ASSERT_TRUE(two.ok) << two.error;
  EXPECT_EQ(two.layout.pieces.size(), 6U);
  EXPECT_NE(two.file.find("\n0.005000 10.000000\n"), std::string::npos) << two.file;

  // Single points cannot be cut.
  const Laid points = LayOut({{0, 10, 0}, {1, 10, 0}, {2, 10, 0}}, kEdges, 1000, 2);
  EXPECT_FALSE(points.ok);
  EXPECT_NE(points.error.find("cannot even out 3 polylines into 2 chunks"), std::string::npos) << points.error;
}

// Ten polylines of converter output, as make-data writes them near the
// antimeridian: three lines and, 360 degrees over, their copies for the
// views that reach past 180 (of 4, 3 and 2 points), and four more inland.
const char kNearTheAntimeridian[] =
    "10\n"
    "0 173.340000 -17.000000 179.900000 -16.000000 4\n"
    "173.340000 -17.000000\n175.000000 -16.500000\n178.000000 -16.200000\n179.900000 -16.000000\n"
    "1 -186.660000 -17.000000 -180.100000 -16.000000 4\n"
    "-186.660000 -17.000000\n-185.000000 -16.500000\n-182.000000 -16.200000\n-180.100000 -16.000000\n"
    "2 -179.500000 51.000000 -176.000000 52.000000 3\n"
    "-179.500000 51.000000\n-178.000000 51.800000\n-176.000000 52.000000\n"
    "3 180.500000 51.000000 184.000000 52.000000 3\n"
    "180.500000 51.000000\n182.000000 51.800000\n184.000000 52.000000\n"
    "4 178.000000 -18.000000 179.000000 -17.500000 2\n"
    "178.000000 -18.000000\n179.000000 -17.500000\n"
    "5 -182.000000 -18.000000 -181.000000 -17.500000 2\n"
    "-182.000000 -18.000000\n-181.000000 -17.500000\n"
    "6 10.000000 50.000000 10.020000 50.000000 3\n10.000000 50.000000\n10.010000 50.000000\n10.020000 50.000000\n"
    "7 20.000000 50.000000 20.020000 50.000000 3\n20.000000 50.000000\n20.010000 50.000000\n20.020000 50.000000\n"
    "8 30.000000 50.000000 30.020000 50.000000 3\n30.000000 50.000000\n30.010000 50.000000\n30.020000 50.000000\n"
    "9 40.000000 50.000000 40.020000 50.000000 3\n40.000000 50.000000\n40.010000 50.000000\n40.020000 50.000000\n";

// Each polyline of a file as its point lines, one string each.
std::vector<std::string> PolylinesOf(const std::string& file) {
  std::vector<std::string> polylines;
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream header(line);
    std::string fields[6];
    for (std::string& field : fields) {
      header >> field;
    }
    const int count = std::stoi(fields[5]);
    std::string points;
    for (int k = 0; k < count && std::getline(in, line); ++k) {
      points += line + "\n";
    }
    polylines.push_back(points);
  }
  return polylines;
}

TEST(EvenOutTest, CopiesBeyondTheAntimeridianAreNeverCut) {
  ConvertedSet set;
  std::string error;
  ASSERT_TRUE(ParseConvertedSet(kNearTheAntimeridian, set, error)) << error;
  const std::vector<std::string> given = PolylinesOf(kNearTheAntimeridian);
  for (std::uint32_t chunks = 1; chunks <= 10; ++chunks) {
    LayoutRequest request;
    request.frameBudgetMs = 1000;
    request.frameBudgetText = "1000";
    request.chunks = chunks;
    ChunkLayout layout;
    // Nine chunks need eight cuts, and only seven polylines lie within
    // +-180 degrees.
    if (chunks == 9) {
      EXPECT_FALSE(ChooseChunkLayout(set.Records(), kEdges, request, layout, error));
      EXPECT_NE(error.find("cannot even out 10 polylines into 9 chunks: too few of them have two points or more "
                           "and lie within -180 to 180 degrees of longitude"),
                std::string::npos)
          << error;
      continue;
    }
    ASSERT_TRUE(ChooseChunkLayout(set.Records(), kEdges, request, layout, error)) << chunks << ": " << error;
    std::ostringstream out;
    WriteLineSet(set, layout, 30, out);
    const std::vector<std::string> written = PolylinesOf(out.str());
    // Every copy (input polylines 1, 3 and 5) is written whole, once.
    for (const std::size_t copy : {1U, 3U, 5U}) {
      EXPECT_EQ(std::count(written.begin(), written.end(), given[copy]), 1) << chunks << " chunks, polyline " << copy;
    }
    // No box lies beyond the views' reach of 4 degrees past 180.
    for (const std::vector<double>& p : Read(out.str()).polylines) {
      EXPECT_TRUE(p[1] <= 184.0 && p[3] >= -184.0) << chunks << " chunks: a box from " << p[1] << " to " << p[3];
    }
    EXPECT_EQ(layout.pieces.size() % chunks, 0U) << chunks;
  }
}

TEST(EvenOutTest, AnEmptySetIsOneChunkOfNothing) {
  const Laid empty = LayOut({}, kEdges, 4);
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_EQ(empty.file, "0 1 30\n");
  EXPECT_EQ(empty.layout.chunks, 1U);
  EXPECT_FALSE(empty.layout.worst.inView);
}

// The layout's estimate is the checker's estimate of the file written:
// twelve polylines in three clusters, of different lengths, laid out in 1,
// 3 and 4 chunks (no cuts), weighed again from the file's own headers.
TEST(EstimateOfTheFileTest, TheWrittenFileCostsWhatTheLayoutEstimated) {
  const std::vector<Line> clusters = {{-5.3, 50.1, 7}, {-4.8, 50.3, 3},    {-5.0, 49.9, 12},  {-4.2, 50.6, 1},
                                      {-3.9, 50.0, 5}, {-4.4, 49.5, 9},    {2.0, 51.0, 4},    {2.6, 51.2, 2},
                                      {3.1, 50.8, 6},  {150.5, -33.9, 10}, {151.2, -33.1, 3}, {151.0, -34.4, 8}};
  const RebuildCostModel model = Model(28, 0.874, 35, 24, 6, 5.24);
  for (const std::uint32_t chunks : {1U, 3U, 4U}) {
    const Laid laid = LayOut(clusters, model, 1000, chunks);
    ASSERT_TRUE(laid.ok) << laid.error;
    std::vector<PolylineRecord> records;
    for (const std::vector<double>& p : Read(laid.file).polylines) {
      records.push_back(PolylineRecord{p[1], p[2], p[3], p[4], static_cast<std::uint32_t>(p[5])});
    }
    const ChunkCounts counts{12, chunks, 12 / chunks};
    const RebuildStep step = FindSlowestRebuildStep(records, counts, model);
    EXPECT_DOUBLE_EQ(step.costNs, laid.layout.worst.costNs) << chunks << " chunks";
    EXPECT_EQ(step.cellLongitude, CellLongitude(laid.layout.worst.column, model)) << chunks << " chunks";
    EXPECT_EQ(step.cellLatitude, CellLatitude(laid.layout.worst.row, model)) << chunks << " chunks";
  }
}

}  // namespace

}  // namespace linesetlayout
