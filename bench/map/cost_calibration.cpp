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
// console takes it, its reader placed as trace_reader_placement.h says:
// on the writer's CPU, which then pays for the reads, the dearer of the
// sinks whose cost holds from one step to the next (or as PLACEMENT says).
// Every step of the rebuild is
// timed (the median; for the step the model names, the lower quartile
// too, and the times the writer waited on the pipe), and the steady frame
// after it. Five cells far from every line give the frame with nothing in
// view. The fit then takes, from the medians of those steps:
//   BOX_TEST_NS       the step with nothing in view, less STEP_NS, per
//                     polyline of the chunk, the median over those cells
//                     of every DATA (the scan tests the box of each run of
//                     polylines, and those of the runs in view, so this is
//                     a mean over the chunk; it carries the frame's own
//                     work, which the model charges to no line);
//   DRAWN_LINE_NS,    the steady frame, less the steady frame with nothing
//   DRAWN_EDGE_NS     in view, against the lines in view of the cell and
//                     their edges;
//   ENTERED_LINE_NS,  what is left of every step of the rebuild, against
//   CLIPPED_EDGE_NS,  the lines the chunk enters, their edges and the
//   RELEASED_LINE_NS  copies the step of chunk 0 releases;
// each by least squares of the relative error over every cell of every
// DATA, every coefficient kept at 0 or above. STEP_NS stays as MODEL has
// it. It prints the fitted constants as NAME=value lines, then every
// cell's step as MODEL and as the fitted model estimate it beside the step
// measured, with their ratios and the estimate and measured time of every
// step of the rebuild there, the cells with nothing in view under the
// fitted model, and then the 10 dearest cells of each DATA under the
// fitted model, measured anew with the reader in each placement, as
// "cell" lines.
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
using linesetlayout::DrawnCostNs;
using linesetlayout::PolylineRecord;
using linesetlayout::ReadCostModel;
using linesetlayout::RebuildCostModel;
using linesetlayout::RebuildStep;
using linesetlayout::StepCostNs;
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
  std::vector<RebuildStep> everyWork;  // of each step of the rebuild, chunk by chunk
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
      cell.everyWork = EveryStep(model, cell.column, cell.row);
      cell.work = DearestStep(model, cell.everyWork);
      cells.push_back(cell);
    }
    return cells;
  }

  std::vector<RebuildStep> EveryStep(const RebuildCostModel& model, std::int64_t column, std::int64_t row) const {
    std::vector<RebuildStep> steps;
    for (std::uint32_t chunk = 0; chunk < check_.figures.chunkCount; ++chunk) {
      steps.push_back(StepInCell(check_.polylines, check_.figures, model, chunk, column, row));
    }
    return steps;
  }

  static RebuildStep DearestStep(const RebuildCostModel& model, const std::vector<RebuildStep>& steps) {
    RebuildStep dearest;
    for (const RebuildStep& step : steps) {
      const double cost = StepCostNs(model, step);
      if (!dearest.found || cost > StepCostNs(model, dearest)) {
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
          cell.everyWork = EveryStep(model, i, j);
          cell.work = cell.everyWork.at(last);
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

// The model's estimate of every step at the cell, chunk by chunk.
std::vector<double> EveryEstimateNs(const RebuildCostModel& model, const Cell& cell) {
  std::vector<double> estimates;
  for (const RebuildStep& step : cell.everyWork) {
    estimates.push_back(StepCostNs(model, step));
  }
  return estimates;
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

void PrintCell(const char* round, const std::string& reader, const Cell& cell, const RebuildCostModel& model) {
  const double estimate = StepCostNs(model, cell.work);
  std::printf(
      "cell %s %s reader=%s lat=%.2f lon=%.2f chunk=%u box_tests=%llu entered=%llu clipped_edges=%llu released=%llu "
      "drawn_lines=%llu drawn_edges=%llu "
      "estimate_ms=%.3f measured_ms=%.3f lower_quartile_ms=%.3f steady_ms=%.3f ratio=%.2f ratio_lower_quartile=%.2f "
      "waits=%.0f every_estimate_ms=%s every_step_ms=%s\n",
      round, cell.data.c_str(), reader.c_str(), CellLatitude(cell.row, model) + model.gridCellDeg / 2,
      CellLongitude(cell.column, model) + model.gridCellDeg / 2, cell.work.chunk,
      static_cast<unsigned long long>(cell.work.boxTests), static_cast<unsigned long long>(cell.work.enteredLines),
      static_cast<unsigned long long>(cell.work.clippedEdges), static_cast<unsigned long long>(cell.work.releasedLines),
      static_cast<unsigned long long>(cell.work.drawnLines), static_cast<unsigned long long>(cell.work.drawnEdges),
      estimate / 1e6, cell.measuredNs / 1e6, cell.lowerQuartileNs / 1e6, cell.steadyNs / 1e6,
      estimate / cell.measuredNs, estimate / cell.lowerQuartileNs, cell.waits,
      MsList(EveryEstimateNs(model, cell)).c_str(), MsList(cell.everyStepNs).c_str());
}

// Points every world's layers at a drained pipe whose reader is placed as
// asked, one placement at a time.
class TraceSink {
 public:
  explicit TraceSink(const std::vector<std::unique_ptr<World>>& worlds) : worlds_(worlds) {}
  ~TraceSink() { Detach(); }
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;

  void Place(ReaderPlacement placement) {
    if (trace_ && trace_->placement() == placement) {
      return;
    }
    Detach();
    trace_.reset();  // gives the CPUs back before the next placement chooses
    trace_ = std::make_unique<PlacedClipTrace>(placement);
    for (const auto& world : worlds_) {
      world->SetTraceOutput(trace_->file());
    }
  }

 private:
  // Every step flushed its trace, so nothing reaches standard output.
  void Detach() {
    for (const auto& world : worlds_) {
      world->SetTraceOutput(stdout);
    }
  }

  const std::vector<std::unique_ptr<World>>& worlds_;
  std::unique_ptr<PlacedClipTrace> trace_;
};

// Measures the cells with the reader in each placement in turn, and keeps
// the mean of what each measured.
void MeasureInEach(World& world, const RebuildCostModel& model, std::vector<Cell>& cells,
                   const std::vector<ReaderPlacement>& placements, TraceSink& sink) {
  std::vector<Cell> mean = cells;
  const double share = 1.0 / static_cast<double>(placements.size());
  for (Cell& cell : mean) {
    cell.measuredNs = cell.lowerQuartileNs = cell.steadyNs = cell.waits = 0.0;
    cell.everyStepNs.assign(cell.everyWork.size(), 0.0);
  }
  for (const ReaderPlacement placement : placements) {
    sink.Place(placement);
    std::vector<Cell> measured = cells;
    world.Measure(model, measured);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      mean[k].measuredNs += share * measured[k].measuredNs;
      mean[k].lowerQuartileNs += share * measured[k].lowerQuartileNs;
      mean[k].steadyNs += share * measured[k].steadyNs;
      mean[k].waits += share * measured[k].waits;
      for (std::size_t c = 0; c < mean[k].everyStepNs.size(); ++c) {
        mean[k].everyStepNs[c] += share * measured[k].everyStepNs.at(c);
      }
    }
  }
  cells = mean;
}

// The coefficients c, each 0 or above, that make sum_u c[u] x[r][u] come
// nearest to y[r] over the rows r, each row's error weighed relative to
// its y (> 0): the least squares fit on each subset of the units, the
// others 0, the best of those with no coefficient below 0. The units are
// few, so every subset is tried.
std::vector<double> NonNegativeFit(const std::vector<std::vector<double>>& x, const std::vector<double>& y,
                                   std::size_t units) {
  std::vector<double> best(units, 0.0);
  double bestResidual = 0.0;
  for (std::size_t r = 0; r < y.size(); ++r) {
    bestResidual += 1.0;  // (y - 0) / y, squared
  }
  const auto residual = [&](const std::vector<double>& c) {
    double sum = 0.0;
    for (std::size_t r = 0; r < y.size(); ++r) {
      double estimate = 0.0;
      for (std::size_t u = 0; u < units; ++u) {
        estimate += c[u] * x[r][u];
      }
      const double error = (y[r] - estimate) / y[r];
      sum += error * error;
    }
    return sum;
  };
  for (std::size_t subset = 1; subset < (std::size_t{1} << units); ++subset) {
    std::vector<std::size_t> used;
    for (std::size_t u = 0; u < units; ++u) {
      if ((subset >> u) & 1U) {
        used.push_back(u);
      }
    }
    const std::size_t m = used.size();
    // The normal equations of the relative errors, [A | b], solved by
    // elimination with partial pivoting.
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0.0));
    for (std::size_t r = 0; r < y.size(); ++r) {
      const double w = 1.0 / (y[r] * y[r]);
      for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
          a[i][j] += w * x[r][used[i]] * x[r][used[j]];
        }
        a[i][m] += w * x[r][used[i]] * y[r];
      }
    }
    std::vector<double> scale(m);  // each unit's own sum of squares
    for (std::size_t i = 0; i < m; ++i) {
      scale[i] = a[i][i];
    }
    bool solvable = true;
    for (std::size_t i = 0; i < m && solvable; ++i) {
      std::size_t pivot = i;
      for (std::size_t k = i + 1; k < m; ++k) {
        if (std::fabs(a[k][i]) > std::fabs(a[pivot][i])) {
          pivot = k;
        }
      }
      std::swap(a[i], a[pivot]);
      // A unit that the others make up (a world's lines always with the
      // same edges each) leaves nothing to pivot on: that subset is no fit.
      if (!(std::fabs(a[i][i]) > 1e-12 * scale[i])) {
        solvable = false;
        break;
      }
      for (std::size_t k = 0; k < m; ++k) {
        if (k != i) {
          const double f = a[k][i] / a[i][i];
          for (std::size_t j = i; j <= m; ++j) {
            a[k][j] -= f * a[i][j];
          }
        }
      }
    }
    if (!solvable) {
      continue;
    }
    std::vector<double> c(units, 0.0);
    bool nonNegative = true;
    for (std::size_t i = 0; i < m; ++i) {
      c[used[i]] = a[i][m] / a[i][i];
      nonNegative = nonNegative && c[used[i]] >= 0.0;
    }
    if (!nonNegative) {
      continue;
    }
    // A later subset has to fit better by more than rounding: where two
    // units always come in the same numbers (the copies released and the
    // lines entered, when every world is in one chunk) the first of them
    // takes the cost.
    const double r = residual(c);
    if (r < bestResidual * (1.0 - 1e-9)) {
      bestResidual = r;
      best = c;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<ReaderPlacement> fitPlacements{ReaderPlacement::kWritersCpu};
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--reader") {
    ReaderPlacement reader = ReaderPlacement::kWritersCpu;
    if (!tolvern_bench::ParsePlacement(argv[2], reader)) {
      std::fprintf(stderr, "cost_calibration: no reader placement %s\n", argv[2]);
      return 2;
    }
    fitPlacements = {reader};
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
  std::string fitReaders;
  for (const ReaderPlacement placement : fitPlacements) {
    fitReaders += std::string(fitReaders.empty() ? "" : "+") + tolvern_bench::PlacementName(placement);
  }
  Host().SetFrameTime(0.02);
  std::vector<std::unique_ptr<World>> worlds;
  for (int a = first + 1; a < argc; ++a) {
    worlds.push_back(std::make_unique<World>(argv[a]));
  }
  TraceSink sink(worlds);
  std::vector<Cell> cells;
  std::vector<Cell> emptyCells;
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    World& world = *worlds[w];
    std::vector<Cell> dearest = world.DearestCells(model);
    std::vector<Cell> empty = world.EmptyCells(model, kEmptyCells);
    for (Cell& cell : dearest) {
      cell.world = w;
    }
    for (Cell& cell : empty) {
      cell.world = w;
    }
    MeasureInEach(world, model, dearest, fitPlacements, sink);
    MeasureInEach(world, model, empty, fitPlacements, sink);
    cells.insert(cells.end(), dearest.begin(), dearest.end());
    emptyCells.insert(emptyCells.end(), empty.begin(), empty.end());
  }
  RebuildCostModel fitted = model;
  std::vector<double> boxNs;
  std::vector<double> emptyFrameNs;
  for (const Cell& cell : emptyCells) {
    boxNs.push_back((cell.measuredNs - model.stepNs) / static_cast<double>(cell.work.boxTests));
    emptyFrameNs.push_back(cell.steadyNs);
  }
  const double emptySteadyNs = emptyFrameNs.empty() ? 0.0 : Median(emptyFrameNs);
  if (!boxNs.empty()) {
    fitted.boxTestNs = Median(boxNs);
  }
  // The drawing: a steady frame draws every line in view, as the step of
  // the last chunk does.
  {
    std::vector<std::vector<double>> x;
    std::vector<double> y;
    for (const Cell& cell : cells) {
      const RebuildStep& all = cell.everyWork.back();
      if (cell.steadyNs > emptySteadyNs) {
        x.push_back({static_cast<double>(all.drawnLines), static_cast<double>(all.drawnEdges)});
        y.push_back(cell.steadyNs - emptySteadyNs);
      }
    }
    const std::vector<double> c = NonNegativeFit(x, y, 2);
    fitted.drawnLineNs = c[0];
    fitted.drawnEdgeNs = c[1];
  }
  // What is left of every step, against the lines entered, their edges and
  // the copies released.
  {
    std::vector<std::vector<double>> x;
    std::vector<double> y;
    for (const Cell& cell : cells) {
      for (std::size_t k = 0; k < cell.everyWork.size(); ++k) {
        const RebuildStep& step = cell.everyWork[k];
        const double left =
            cell.everyStepNs.at(k) - fitted.stepNs - fitted.boxTestNs * static_cast<double>(step.boxTests) -
            DrawnCostNs(fitted, static_cast<double>(step.drawnLines), static_cast<double>(step.drawnEdges));
        if (left > 0.0) {
          x.push_back({static_cast<double>(step.enteredLines), static_cast<double>(step.clippedEdges),
                       static_cast<double>(step.releasedLines)});
          y.push_back(left);
        }
      }
    }
    const std::vector<double> c = NonNegativeFit(x, y, 3);
    fitted.enteredLineNs = c[0];
    fitted.clippedEdgeNs = c[1];
    fitted.releasedLineNs = c[2];
  }
  std::printf(
      "STEP_NS=%.0f\nBOX_TEST_NS=%.3g\nENTERED_LINE_NS=%.3g\nRELEASED_LINE_NS=%.3g\nCLIPPED_EDGE_NS=%.3g\n"
      "DRAWN_LINE_NS=%.3g\nDRAWN_EDGE_NS=%.3g\n",
      fitted.stepNs, fitted.boxTestNs, fitted.enteredLineNs, fitted.releasedLineNs, fitted.clippedEdgeNs,
      fitted.drawnLineNs, fitted.drawnEdgeNs);
  std::printf("empty_steady_ms=%.4f\n", emptySteadyNs / 1e6);
  for (const Cell& cell : cells) {
    PrintCell("given", fitReaders, cell, model);
  }
  for (const Cell& cell : cells) {
    PrintCell("fitted", fitReaders, cell, fitted);
  }
  for (const Cell& cell : emptyCells) {
    PrintCell("empty-fitted", fitReaders, cell, fitted);
  }
  std::vector<ReaderPlacement> placements = fitPlacements;
  for (const ReaderPlacement other :
       {ReaderPlacement::kWritersCpu, ReaderPlacement::kAwakeOtherCpu, ReaderPlacement::kAnywhere}) {
    if (std::find(placements.begin(), placements.end(), other) == placements.end()) {
      placements.push_back(other);
    }
  }
  for (const ReaderPlacement placement : placements) {
    sink.Place(placement);
    for (auto& world : worlds) {
      std::vector<Cell> dearest = world->DearestCells(fitted);
      world->Measure(fitted, dearest);
      for (const Cell& cell : dearest) {
        PrintCell("dearest-fitted", tolvern_bench::PlacementName(placement), cell, fitted);
      }
    }
  }
  return 0;
}
