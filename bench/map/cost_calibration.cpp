// The rebuild cost model (scripts/lib/rebuild-cost.txt) against the steps
// it estimates, measured on world-sized data in flight, and its unit costs
// fitted from those steps:
//
//   cost_calibration [--reader PLACEMENT] MODEL DATA...
//
// For the coast layer of each DATA folder, in the folder's own chunk
// layout, the model's grid of view centres (CellCostGrid) names the 10
// cells where it estimates the dearest steps. At the centre of each the
// coast layer is rebuilt from scratch at the widest range, 41 times, the
// cells taking turns, with the trace into a pipe that a thread drains, as a
// console takes it, its reader placed as PLACEMENT says
// (trace_reader_placement.h; default writers-cpu, the steady and dearer of
// the placements whose cost is the plug-in's own); every step of the
// rebuild is timed (the median; for the step the model names, the lower
// quartile too, and the times the writer waited on the pipe), and the
// steady frame after it. Five cells far from every line give the step
// with nothing in view. The fit then takes, from the medians of those steps:
//   BOX_TEST_NS       the step with nothing in view, less STEP_NS, per
//                     polyline of the chunk, the median over those cells
//                     of every DATA (the scan tests the box of each run of
//                     polylines, and those of the runs in view, so this is
//                     a mean over the chunk);
//   DRAWN_EDGE_NS     the steady frame per edge in view of the cell;
//   ENTERED_LINE_NS,  what is left of each step, by least squares over every
//   CLIPPED_EDGE_NS   cell of every DATA, against the lines the chunk enters
//                     and their edges;
// STEP_NS and RELEASED_LINE_NS stay as MODEL has them. It prints the fitted
// constants as NAME=value lines, then every cell's step as MODEL and as the
// fitted model estimate it beside the step measured, with their ratios and
// the estimate and measured time of every step of the rebuild there, the
// cells with nothing in view under the fitted model, and then the 10
// dearest cells of each DATA under the fitted model, measured anew with the
// reader in each placement, PLACEMENT's first, as "cell" lines.
#include <sys/resource.h>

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
#include "host_canvas.h"
#include "rebuild_cost.h"
#include "trace_reader_placement.h"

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
using tolvern_bench::PlacedClipTrace;
using tolvern_bench::ReaderPlacement;
using Clock = std::chrono::steady_clock;
constexpr double kWidestRange = 5.0;
constexpr int kRuns = 41;
constexpr std::size_t kCells = 10;
// Cells with nothing in view, for the box tests: their step is short, and
// the median over several is steadier than one.
constexpr std::size_t kEmptyCells = 5;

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

// The calling thread's voluntary context switches so far: a frame's writer
// gives up its CPU only to wait, on the pipe.
long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// One cell of the grid, the model's work there and what was measured.
struct Cell {
  std::string data;
  std::size_t world = 0;  // which DATA, from 0
  std::int64_t column = 0;
  std::int64_t row = 0;
  RebuildStep work;         // of the chunk the model finds dearest there
  double measuredNs = 0.0;       // the frame that makes that step (median)
  double lowerQuartileNs = 0.0;  // and its lower quartile
  double steadyNs = 0.0;         // a frame after the rebuild (median)
  double waits = 0.0;            // times the writer waited during that step (median)
  std::vector<double> everyStepNs;  // each step of the rebuild (median), chunk by chunk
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

  // Times the rebuild at the centre of each cell, step by step: the step
  // of the cell's chunk (its median and lower quartile) and every other,
  // and a steady frame after it (median). The cells take turns, one
  // rebuild each, so that a busy spell of the machine falls on all of them
  // alike rather than on the few measured during it.
  void Measure(const RebuildCostModel& model, std::vector<Cell>& cells) {
    const std::size_t chunks = check_.figures.chunkCount;
    std::vector<std::vector<std::vector<double>>> steps(cells.size(), std::vector<std::vector<double>>(chunks));
    std::vector<std::vector<double>> steadies(cells.size());
    std::vector<std::vector<double>> waits(cells.size());
    display_->state.rangeFactor = kWidestRange;
    for (int run = 0; run < kRuns; ++run) {
      for (std::size_t k = 0; k < cells.size(); ++k) {
        Host().SetOwnPosition(tolvern_host::GeoDegrees{CellLatitude(cells[k].row, model) + model.gridCellDeg / 2,
                                                       CellLongitude(cells[k].column, model) + model.gridCellDeg / 2});
        // A whole rebuild there first, so that the one timed releases the
        // copies of the same view, as the model takes it.
        do {
          DrawMapFrame(*display_, canvas_.canvas());
        } while (display_->state.coastRebuild != 0);
        display_->state.coastRebuild = 1;
        display_->state.coastProgress = 0.0;
        std::size_t frame = 0;
        do {
          const long waitsBefore = VoluntarySwitches();
          const Clock::time_point start = Clock::now();
          DrawMapFrame(*display_, canvas_.canvas());
          const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
          if (frame == cells[k].work.chunk) {
            waits[k].push_back(static_cast<double>(VoluntarySwitches() - waitsBefore));
          }
          if (frame < chunks) {
            steps[k][frame++].push_back(ns);
          }
        } while (display_->state.coastRebuild != 0);
        const Clock::time_point start = Clock::now();
        DrawMapFrame(*display_, canvas_.canvas());
        steadies[k].push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        Host().calls().Clear();
      }
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
      Cell& cell = cells[k];
      cell.everyStepNs.clear();
      for (const std::vector<double>& step : steps[k]) {
        cell.everyStepNs.push_back(step.empty() ? 0.0 : Median(step));
      }
      const std::vector<double>& named = steps[k].at(cell.work.chunk);
      cell.measuredNs = Median(named);
      cell.lowerQuartileNs = LowerQuartile(named);
      cell.steadyNs = Median(steadies[k]);
      cell.waits = waits[k].empty() ? 0.0 : Median(waits[k]);
    }
  }

  // The model's estimate of every step at the cell, chunk by chunk.
  std::vector<double> EveryEstimateNs(const RebuildCostModel& model, const Cell& cell) const {
    std::vector<double> estimates;
    for (std::uint32_t chunk = 0; chunk < check_.figures.chunkCount; ++chunk) {
      estimates.push_back(StepInCell(check_.polylines, check_.figures, model, chunk, cell.column, cell.row).costNs);
    }
    return estimates;
  }

  // Up to `count` cells whose view meets no polyline, each with the step
  // of the chunk of the most polylines there (the last).
  std::vector<Cell> EmptyCells(const RebuildCostModel& model, std::size_t count) const {
    const CellCostGrid grid(check_, model);
    const double nothing = model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(0, check_.figures));
    const std::uint32_t last = check_.figures.chunkCount - 1;
    std::vector<Cell> cells;
    for (std::int64_t i = grid.firstColumn(); i < grid.firstColumn() + grid.columns(); i += 7) {
      for (std::int64_t j = grid.firstRow(); j < grid.firstRow() + grid.rows() && cells.size() < count; j += 5) {
        const RebuildStep step = StepInCell(check_.polylines, check_.figures, model, 0, i, j);
        if (!step.inView && grid.CostNs(i, j) <= nothing * 1.5) {
          Cell cell;
          cell.data = folder_;
          cell.column = i;
          cell.row = j;
          cell.work = StepInCell(check_.polylines, check_.figures, model, last, i, j);
          cells.push_back(cell);
        }
      }
    }
    return cells;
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

// Milliseconds, comma-separated.
std::string MsList(const std::vector<double>& ns) {
  std::string text;
  for (const double value : ns) {
    char number[32];
    std::snprintf(number, sizeof number, "%s%.3f", text.empty() ? "" : ",", value / 1e6);
    text += number;
  }
  return text;
}

void PrintCell(const char* round, ReaderPlacement reader, const Cell& cell, const RebuildCostModel& model,
               const World& world) {
  const double estimate = Estimate(model, cell.work);
  std::printf(
      "cell %s %s reader=%s lat=%.2f lon=%.2f chunk=%u box_tests=%llu entered=%llu clipped_edges=%llu drawn_edges=%llu "
      "estimate_ms=%.3f measured_ms=%.3f lower_quartile_ms=%.3f steady_ms=%.3f ratio=%.2f ratio_lower_quartile=%.2f "
      "waits=%.0f every_estimate_ms=%s every_step_ms=%s\n",
      round, cell.data.c_str(), tolvern_bench::PlacementName(reader), CellLatitude(cell.row, model) + model.gridCellDeg / 2,
      CellLongitude(cell.column, model) + model.gridCellDeg / 2, cell.work.chunk,
      static_cast<unsigned long long>(cell.work.boxTests), static_cast<unsigned long long>(cell.work.enteredLines),
      static_cast<unsigned long long>(cell.work.clippedEdges), static_cast<unsigned long long>(cell.work.drawnEdges),
      estimate / 1e6, cell.measuredNs / 1e6, cell.lowerQuartileNs / 1e6, cell.steadyNs / 1e6,
      estimate / cell.measuredNs, estimate / cell.lowerQuartileNs, cell.waits, MsList(world.EveryEstimateNs(model, cell)).c_str(), MsList(cell.everyStepNs).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ReaderPlacement reader = ReaderPlacement::kWritersCpu;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--reader") {
    if (!tolvern_bench::ParsePlacement(argv[2], reader)) {
      std::fprintf(stderr, "cost_calibration: no reader placement %s\n", argv[2]);
      return 2;
    }
    first = 3;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: %s [--reader writers-cpu|awake-other-cpu|anywhere] MODEL DATA...\n", argv[0]);
    return 2;
  }
  RebuildCostModel model;
  std::string error;
  if (!ReadCostModel(argv[first], model, error)) {
    std::fprintf(stderr, "cost_calibration: %s\n", error.c_str());
    return 2;
  }
  // The worlds are made one by one below, each pointed at the pipe.
  auto trace = std::make_unique<PlacedClipTrace>(reader);
  Host().SetFrameTime(0.02);
  std::vector<std::unique_ptr<World>> worlds;
  std::vector<Cell> cells;
  std::vector<Cell> emptyCells;
  std::vector<double> boxNs;
  for (int a = first + 1; a < argc; ++a) {
    worlds.push_back(std::make_unique<World>(argv[a]));
    World& world = *worlds.back();
    world.SetTraceOutput(trace->file());
    std::vector<Cell> dearest = world.DearestCells(model);
    for (Cell& cell : dearest) {
      cell.world = worlds.size() - 1;
    }
    world.Measure(model, dearest);
    cells.insert(cells.end(), dearest.begin(), dearest.end());
    std::vector<Cell> empty = world.EmptyCells(model, kEmptyCells);
    world.Measure(model, empty);
    for (Cell& cell : empty) {
      cell.world = worlds.size() - 1;
      boxNs.push_back((cell.measuredNs - model.stepNs) / static_cast<double>(cell.work.boxTests));
    }
    emptyCells.insert(emptyCells.end(), empty.begin(), empty.end());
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
    PrintCell("given", reader, cell, model, *worlds[cell.world]);
  }
  for (const Cell& cell : cells) {
    PrintCell("fitted", reader, cell, fitted, *worlds[cell.world]);
  }
  for (const Cell& cell : emptyCells) {
    PrintCell("empty-fitted", reader, cell, fitted, *worlds[cell.world]);
  }
  std::vector<ReaderPlacement> placements{reader};
  for (const ReaderPlacement other :
       {ReaderPlacement::kWritersCpu, ReaderPlacement::kAwakeOtherCpu, ReaderPlacement::kAnywhere}) {
    if (other != reader) {
      placements.push_back(other);
    }
  }
  for (const ReaderPlacement placement : placements) {
    if (placement != trace->placement()) {
      // Every step flushed its trace, so nothing reaches standard output.
      for (auto& world : worlds) {
        world->SetTraceOutput(stdout);
      }
      trace.reset();  // gives the CPUs back before the next placement chooses
      trace = std::make_unique<PlacedClipTrace>(placement);
      for (auto& world : worlds) {
        world->SetTraceOutput(trace->file());
      }
    }
    for (auto& world : worlds) {
      std::vector<Cell> dearest = world->DearestCells(fitted);
      world->Measure(fitted, dearest);
      for (const Cell& cell : dearest) {
        PrintCell("dearest-fitted", placement, cell, fitted, *world);
      }
    }
  }
  for (auto& world : worlds) {
    world->SetTraceOutput(stdout);
  }
  return 0;
}
