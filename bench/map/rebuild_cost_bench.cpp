// The unit costs of LineLayer::RebuildStep that the data pipeline's cost
// model is made of (scripts/lib/rebuild-cost.txt), each from one step over
// a made-up line set that isolates it, small enough to stay in cache (the
// model's constants are fitted on world data by cost_calibration.cpp):
//   BM_EmptyStep             a step over one polyline out of view: STEP_NS;
//   BM_BoxTests              a step over polylines that all miss the view:
//                            BOX_TEST_NS per polyline;
//   BM_EnteredLines/EDGES    a step given 0.0 over polylines wholly in view
//                            with EDGES edges each (it also releases the
//                            copies of the step before): with two edge
//                            counts, the cost per entered polyline and per
//                            clipped edge with its trace line (CLIPPED_EDGE_NS);
//   BM_ReleasedCopies/EDGES  the release of those copies alone
//                            (RELEASED_LINE_NS), which the first step of a
//                            rebuild does for every copy of the rebuild
//                            before; ENTERED_LINE_NS is what is left;
//   BM_DrawnEdges            drawing a complete visible set of 199-edge
//                            polylines at the widest range, as every frame
//                            does: with lines this long, nearly all of it
//                            DRAWN_EDGE_NS per edge (the model adds
//                            DRAWN_LINE_NS a line, which shorter lines
//                            weigh).
// The trace goes to a pipe that a reader thread drains, as a console would.
// Counters: polylines and edges of the set scanned.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "display/layer_step.h"
#include "display/map_state.h"
#include "drained_clip_trace.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata/trace/trace_writer.h"

namespace {

// The view: the box of the widest range about (50, 0).
constexpr double kViewXMin = -4.0, kViewXMax = 4.0, kViewYMin = 46.0, kViewYMax = 54.0;

using DrainedPipe = tolvern_bench::DrainedClipTrace;

// Writes `polylines` polylines of `edges` + 1 points in one chunk: random
// walks inside the view box when `inView`, else two-point lines west of it.
std::string WriteLineSet(std::int32_t polylines, std::int32_t edges, bool inView) {
  const std::string path = "/tmp/bench_rebuild_cost_" + std::to_string(getpid()) + "_" + std::to_string(polylines) +
                           "_" + std::to_string(edges) + (inView ? "_in" : "_out") + ".dat";
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::abort();
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> startX(kViewXMin + 1.0, kViewXMax - 1.0);
  std::uniform_real_distribution<double> startY(kViewYMin + 1.0, kViewYMax - 1.0);
  std::uniform_real_distribution<double> step(-0.004, 0.004);
  std::fprintf(file, "%d 1 30\n", polylines);
  for (std::int32_t k = 0; k < polylines; ++k) {
    if (!inView) {
      const double x = -60.0 + 0.0001 * k;
      std::fprintf(file, "%d %f 40.000000 %f 41.000000 2\n%f 40.000000\n%f 41.000000\n", k, x, x + 0.5, x, x + 0.5);
      continue;
    }
    double x = startX(random), y = startY(random);
    std::string text;
    double minX = x, maxX = x, minY = y, maxY = y;
    char point[64];
    for (std::int32_t p = 0; p <= edges; ++p) {
      std::snprintf(point, sizeof point, "%f %f\n", x, y);
      text += point;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      x += step(random);
      y += step(random);
    }
    std::fprintf(file, "%d %f %f %f %f %d\n%s", k, minX, minY, maxX, maxY, edges + 1, text.c_str());
  }
  std::fclose(file);
  return path;
}

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.latitude = latitude;
  corner.longitude = longitude;
  return corner;
}

void StepOver(benchmark::State& state, std::int32_t polylines, std::int32_t edges, bool inView) {
  const std::string path = WriteLineSet(polylines, edges, inView);
  auto layer = std::make_unique<LineLayer>(path.c_str());
  std::remove(path.c_str());
  if (!layer->loaded || layer->segmentCount != static_cast<std::uint32_t>(polylines)) {
    state.SkipWithError("the made-up line set did not load");
    return;
  }
  DrainedPipe pipe({layer.get()});
  const host_abi::OwnPosition low = Corner(kViewXMin, kViewYMin);
  const host_abi::OwnPosition high = Corner(kViewXMax, kViewYMax);
  for (auto _ : state) {
    benchmark::DoNotOptimize(layer->RebuildStep(low, high, 0.0));
  }
  if (layer->visible.lineCount != (inView ? polylines : 0)) {
    state.SkipWithError("the step did not enter the polylines it should");
    return;
  }
  state.counters["polylines"] = polylines;
  state.counters["edges"] = edges;
}

void BM_EmptyStep(benchmark::State& state) { StepOver(state, 1, 1, false); }
BENCHMARK(BM_EmptyStep);

void BM_BoxTests(benchmark::State& state) { StepOver(state, 200000, 1, false); }
BENCHMARK(BM_BoxTests)->Unit(benchmark::kMicrosecond);

void BM_EnteredLines(benchmark::State& state) {
  const auto edges = static_cast<std::int32_t>(state.range(0));
  StepOver(state, 200000 / (edges + 1), edges, true);
}
BENCHMARK(BM_EnteredLines)->Arg(1)->Arg(199)->Unit(benchmark::kMicrosecond);

// Releasing the copies of a complete step; the step itself is not timed.
void BM_ReleasedCopies(benchmark::State& state) {
  const auto edges = static_cast<std::int32_t>(state.range(0));
  const std::int32_t polylines = 200000 / (edges + 1);
  const std::string path = WriteLineSet(polylines, edges, true);
  auto layer = std::make_unique<LineLayer>(path.c_str());
  std::remove(path.c_str());
  DrainedPipe pipe({layer.get()});
  const host_abi::OwnPosition low = Corner(kViewXMin, kViewYMin);
  const host_abi::OwnPosition high = Corner(kViewXMax, kViewYMax);
  for (auto _ : state) {
    state.PauseTiming();
    layer->RebuildStep(low, high, 0.0);
    state.ResumeTiming();
    layer->ClearVisible();
  }
  state.counters["polylines"] = polylines;
  state.counters["edges"] = edges;
}
// A fixed count of iterations: the untimed step takes far longer than the
// release, and the default would run it thousands of times.
BENCHMARK(BM_ReleasedCopies)->Arg(1)->Arg(199)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_DrawnEdges(benchmark::State& state) {
  constexpr std::int32_t kEdges = 199;
  const std::int32_t polylines = 200000 / (kEdges + 1);
  const std::string path = WriteLineSet(polylines, kEdges, true);
  auto layer = std::make_unique<LineLayer>(path.c_str());
  std::remove(path.c_str());
  {
    DrainedPipe pipe({layer.get()});
    layer->RebuildStep(Corner(kViewXMin, kViewYMin), Corner(kViewXMax, kViewYMax), 0.0);
  }
  std::vector<std::uint32_t> pixels(200 * 200, 0);
  const Canvas canvas{pixels.data(), 200, 200, 200};
  MapState map{};
  map.rangeFactor = 5.0;
  map.scale = 100.0 / (5.0 + 0.004999999888241291);
  map.centreLatitude = (kViewYMin + kViewYMax) / 2;
  map.centreLongitude = (kViewXMin + kViewXMax) / 2;
  for (auto _ : state) {
    DrawLayer(canvas, *layer, map, 0x00FFFFFFU);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["polylines"] = polylines;
  state.counters["edges"] = kEdges;
}
BENCHMARK(BM_DrawnEdges)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
