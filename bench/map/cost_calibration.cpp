// The rebuild cost model (scripts/lib/rebuild-cost.txt) against the steps
// it estimates, measured on world-sized data in flight, and its unit costs
// fitted from those steps:
//
//   cost_calibration MODEL DATA...
//
// For the coast layer of each DATA folder, in the folder's own chunk
// layout, the model's grid of view centres (CellCostGrid) names the 10
// cells where it estimates the dearest steps. At the centre of each the
// coast layer is rebuilt from scratch at the widest range, 15 times, with
// the trace into a pipe that a thread drains, as a console takes it, and
// the frame that makes the step the model names is timed (the median), and
// the steady frame after it; a cell far from every line gives the step with
// nothing in view. The fit then takes, from those steps:
//   BOX_TEST_NS       the step with nothing in view, less STEP_NS, per
//                     polyline of the chunk (the scan tests the box of each
//                     run of polylines, and those of the runs in view, so
//                     this is a mean over the chunk);
//   DRAWN_EDGE_NS     the steady frame per edge in view of the cell;
//   ENTERED_LINE_NS,  what is left of each step, by least squares over every
//   CLIPPED_EDGE_NS   cell of every DATA, against the lines the chunk enters
//                     and their edges;
// STEP_NS and RELEASED_LINE_NS stay as MODEL has them. It prints the fitted
// constants as NAME=value lines, then every cell's step as the fitted model
// estimates it beside the step measured, with their ratio, and then the same
// for the 10 dearest cells of each DATA under the fitted model, measured
// anew, as "cell" lines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "cell_cost_grid.h"
#include "cost_model.h"
#include "display/map_display.h"
#include "display/map_frame.h"
#include "drained_clip_trace.h"
#include "host_canvas.h"
#include "rebuild_cost.h"

namespace {

using linesetcheck::CellCostGrid;
using linesetcheck::LineSetCheck;
using linesetlayout::CellLatitude;
using linesetlayout::CellLongitude;
using linesetlayout::ChunkCounts;
using linesetlayout::ChunkPolylines;
using linesetlayout::PolylineRecord;
using linesetlayout::ReadCostModel;
using linesetlayout::RebuildCostModel;
using linesetlayout::RebuildStep;
using Clock = std::chrono::steady_clock;
constexpr double kWidestRange = 5.0;
constexpr int kRuns = 41;
constexpr std::size_t kCells = 10;

tolvern_host::HostStandIn& Host() { return tolvern_bench::BenchHost(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The time a quarter of the runs reach: other work on a shared machine only
// adds time, and in bursts, as when the pipe's reader is kept from running
// and the writer waits on the full pipe.
double LowerQuartile(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 4];
}

// One cell of the grid, the model's work there and what was measured.
struct Cell {
  std::string data;
  std::int64_t column = 0;
  std::int64_t row = 0;
  RebuildStep work;         // of the chunk the model finds dearest there
  double measuredNs = 0.0;  // the frame that makes that step
  double steadyNs = 0.0;    // a frame after the rebuild
};

class World {
 public:
  explicit World(std::string folder)
      : folder_(std::move(folder)),
        display_(std::make_unique<MapDisplay>((folder_ + "/world_coast.dat").c_str(),
                                              (folder_ + "/no-rivers-for-the-coast-alone").c_str())) {
    const LineLayer& coast = display_->coastLayer;
    if (!coast.loaded || coast.segmentCount == 0) {
      std::fprintf(stderr, "cost_calibration: %s/world_coast.dat did not load\n", folder_.c_str());
      std::exit(1);
    }
    check_.figures.segmentCount = coast.segmentCount;
    check_.figures.chunkCount = coast.chunkCount;
    check_.figures.chunkSize = coast.chunkSize;
    for (std::uint32_t k = 0; k < coast.segmentCount; ++k) {
      const LineSegment& s = coast.segments[k];
      check_.polylines.push_back(PolylineRecord{s.minX, s.minY, s.maxX, s.maxY, s.pointCount});
    }
  }

  const std::string& folder() const { return folder_; }
  // Where the world's layers write their trace (not owned).
  void SetTraceOutput(std::FILE* output) {
    display_->coastLayer.SetTraceOutput(output);
    display_->riverLayer.SetTraceOutput(output);
  }
  const ChunkCounts& counts() const { return check_.figures; }

  // The model's dearest cells, dearest first, with the work there.
  std::vector<Cell> DearestCells(const RebuildCostModel& model) const {
    const CellCostGrid grid(check_, model);
    std::vector<std::pair<double, std::int64_t>> costs;
    for (std::int64_t i = 0; i < grid.columns(); ++i) {
      for (std::int64_t j = 0; j < grid.rows(); ++j) {
        costs.emplace_back(grid.CostNs(grid.firstColumn() + i, grid.firstRow() + j), i * grid.rows() + j);
      }
    }
    std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(kCells), costs.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Cell> cells;
    for (std::size_t k = 0; k < kCells; ++k) {
      Cell cell;
      cell.data = folder_;
      cell.column = grid.firstColumn() + costs[k].second / grid.rows();
      cell.row = grid.firstRow() + costs[k].second % grid.rows();
      cell.work = DearestStep(model, cell.column, cell.row);
      cells.push_back(cell);
    }
    return cells;
  }

  RebuildStep DearestStep(const RebuildCostModel& model, std::int64_t column, std::int64_t row) const {
    RebuildStep dearest;
    for (std::uint32_t chunk = 0; chunk < check_.figures.chunkCount; ++chunk) {
      const RebuildStep step = StepInCell(check_.polylines, check_.figures, model, chunk, column, row);
      if (!dearest.found || step.costNs > dearest.costNs) {
        dearest = step;
      }
    }
    return dearest;
  }

  // Times the step of `chunk` at the centre of the cell, and a steady frame.
  void Measure(const RebuildCostModel& model, std::int64_t column, std::int64_t row, std::uint32_t chunk,
               double& stepNs, double& steadyNs) {
    MeasureAt(CellLatitude(row, model) + model.gridCellDeg / 2, CellLongitude(column, model) + model.gridCellDeg / 2,
              chunk, stepNs, steadyNs);
  }

  // The median time of the frame that makes the step of `chunk` in a
  // rebuild from scratch at the place, and of a steady frame after it.
  void MeasureAt(double latitude, double longitude, std::uint32_t chunk, double& stepNs, double& steadyNs) {
    Host().SetOwnPosition(tolvern_host::GeoDegrees{latitude, longitude});
    display_->state.rangeFactor = kWidestRange;
    std::vector<double> steps;
    std::vector<double> steadies;
    for (int run = 0; run < kRuns; ++run) {
      display_->state.coastRebuild = 1;
      display_->state.coastProgress = 0.0;
      std::uint32_t frame = 0;
      do {
        const Clock::time_point start = Clock::now();
        DrawMapFrame(*display_, canvas_.canvas());
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (frame++ == chunk) {
          steps.push_back(ns);
        }
      } while (display_->state.coastRebuild != 0);
      const Clock::time_point start = Clock::now();
      DrawMapFrame(*display_, canvas_.canvas());
      steadies.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
      Host().calls().Clear();
    }
    stepNs = LowerQuartile(steps);
    steadyNs = LowerQuartile(steadies);
  }

  // A cell whose view meets no polyline, and the chunk of the most
  // polylines there (the last).
  bool EmptyCell(const RebuildCostModel& model, std::int64_t& column, std::int64_t& row) const {
    const CellCostGrid grid(check_, model);
    const double nothing = model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(0, check_.figures));
    for (std::int64_t i = grid.firstColumn(); i < grid.firstColumn() + grid.columns(); i += 7) {
      for (std::int64_t j = grid.firstRow(); j < grid.firstRow() + grid.rows(); j += 5) {
        const RebuildStep step = StepInCell(check_.polylines, check_.figures, model, 0, i, j);
        if (!step.inView && grid.CostNs(i, j) <= nothing * 1.5) {
          column = i;
          row = j;
          return true;
        }
      }
    }
    return false;
  }

 private:
  std::string folder_;
  std::unique_ptr<MapDisplay> display_;
  tolvern_host::HostCanvas canvas_;
  LineSetCheck check_;
};

double Estimate(const RebuildCostModel& model, const RebuildStep& w) {
  return model.stepNs + model.boxTestNs * static_cast<double>(w.boxTests) +
         model.enteredLineNs * static_cast<double>(w.enteredLines) +
         model.clippedEdgeNs * static_cast<double>(w.clippedEdges) +
         model.drawnEdgeNs * static_cast<double>(w.drawnEdges) +
         model.releasedLineNs * static_cast<double>(w.releasedLines);
}

void PrintCell(const char* round, const Cell& cell, const RebuildCostModel& model) {
  const double estimate = Estimate(model, cell.work);
  std::printf(
      "cell %s %s lat=%.2f lon=%.2f chunk=%u box_tests=%llu entered=%llu clipped_edges=%llu drawn_edges=%llu "
      "estimate_ms=%.3f measured_ms=%.3f steady_ms=%.3f ratio=%.2f\n",
      round, cell.data.c_str(), CellLatitude(cell.row, model) + model.gridCellDeg / 2,
      CellLongitude(cell.column, model) + model.gridCellDeg / 2, cell.work.chunk,
      static_cast<unsigned long long>(cell.work.boxTests), static_cast<unsigned long long>(cell.work.enteredLines),
      static_cast<unsigned long long>(cell.work.clippedEdges), static_cast<unsigned long long>(cell.work.drawnEdges),
      estimate / 1e6, cell.measuredNs / 1e6, cell.steadyNs / 1e6, estimate / cell.measuredNs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MODEL DATA...\n", argv[0]);
    return 2;
  }
  RebuildCostModel model;
  std::string error;
  if (!ReadCostModel(argv[1], model, error)) {
    std::fprintf(stderr, "cost_calibration: %s\n", error.c_str());
    return 2;
  }
  // The worlds are made one by one below, each pointed at the pipe.
  tolvern_bench::DrainedClipTrace trace({});
  Host().SetFrameTime(0.02);
  std::vector<std::unique_ptr<World>> worlds;
  std::vector<Cell> cells;
  std::vector<double> boxNs;
  for (int a = 2; a < argc; ++a) {
    worlds.push_back(std::make_unique<World>(argv[a]));
    World& world = *worlds.back();
    world.SetTraceOutput(trace.file());
    for (Cell cell : world.DearestCells(model)) {
      world.Measure(model, cell.column, cell.row, cell.work.chunk, cell.measuredNs, cell.steadyNs);
      cells.push_back(cell);
    }
    std::int64_t column = 0;
    std::int64_t row = 0;
    if (world.EmptyCell(model, column, row)) {
      const std::uint32_t last = world.counts().chunkCount - 1;
      double step = 0.0;
      double steady = 0.0;
      world.Measure(model, column, row, last, step, steady);
      boxNs.push_back((step - model.stepNs) / static_cast<double>(ChunkPolylines(last, world.counts())));
    }
  }
  RebuildCostModel fitted = model;
  if (!boxNs.empty()) {
    fitted.boxTestNs = Median(boxNs);
  }
  std::vector<double> perDrawnEdge;
  for (const Cell& cell : cells) {
    perDrawnEdge.push_back(cell.steadyNs / static_cast<double>(std::max<std::uint64_t>(cell.work.drawnEdges, 1)));
  }
  fitted.drawnEdgeNs = Median(perDrawnEdge);
  // Least squares of what is left against the lines entered and their
  // edges, each coefficient kept at 0 or above.
  double see = 0, sec = 0, scc = 0, sey = 0, scy = 0;
  for (const Cell& cell : cells) {
    const double e = static_cast<double>(cell.work.enteredLines);
    const double c = static_cast<double>(cell.work.clippedEdges);
    const double y = cell.measuredNs - fitted.stepNs - fitted.boxTestNs * static_cast<double>(cell.work.boxTests) -
                     fitted.drawnEdgeNs * static_cast<double>(cell.work.drawnEdges) -
                     fitted.releasedLineNs * static_cast<double>(cell.work.releasedLines);
    see += e * e;
    sec += e * c;
    scc += c * c;
    sey += e * y;
    scy += c * y;
  }
  const double det = see * scc - sec * sec;
  double entered = det != 0.0 ? (sey * scc - scy * sec) / det : 0.0;
  double clipped = det != 0.0 ? (scy * see - sey * sec) / det : 0.0;
  if (entered < 0.0) {
    entered = 0.0;
    clipped = scc > 0.0 ? scy / scc : 0.0;
  } else if (clipped < 0.0) {
    clipped = 0.0;
    entered = see > 0.0 ? sey / see : 0.0;
  }
  fitted.enteredLineNs = entered;
  fitted.clippedEdgeNs = clipped;
  std::printf("STEP_NS=%.0f\nBOX_TEST_NS=%.3g\nENTERED_LINE_NS=%.3g\nRELEASED_LINE_NS=%.0f\nCLIPPED_EDGE_NS=%.3g\n"
              "DRAWN_EDGE_NS=%.3g\n",
              fitted.stepNs, fitted.boxTestNs, fitted.enteredLineNs, fitted.releasedLineNs, fitted.clippedEdgeNs,
              fitted.drawnEdgeNs);
  for (const Cell& cell : cells) {
    PrintCell("given", cell, model);
  }
  for (const Cell& cell : cells) {
    PrintCell("fitted", cell, fitted);
  }
  for (auto& world : worlds) {
    for (Cell cell : world->DearestCells(fitted)) {
      world->Measure(fitted, cell.column, cell.row, cell.work.chunk, cell.measuredNs, cell.steadyNs);
      PrintCell("dearest-fitted", cell, fitted);
    }
  }
  return 0;
}
