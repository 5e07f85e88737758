// Figures of the map on a set of line data, in-process against the host
// stand-in's service table (text, overlay and present left out, as in
// bench_frame); the clip trace goes to a drained pipe, as to a console.
//
//   map_figures route DATA       frames of the demo route (480 knots, 30
//                                frames a second, a zoom click every 20 s)
//                                drawn while a rebuild was under way
//   map_figures scan DATA        the slowest rebuild frame at the widest
//                                range: every centre of a 0.5-degree grid
//                                over the data is ranked by the edges in
//                                view, the 12 busiest are rebuilt 10 times
//                                each and timed frame by frame, at the
//                                widest range and then at each narrower
//                                one; then the widest range again with
//                                the pipe's reader on the frame's own
//                                CPU; then the steady frame at the
//                                busiest centre
//   map_figures rebuild DATA LAT LON
//                                the slowest frame of a rebuild from
//                                scratch at one centre and the widest
//                                range, the least of 20 runs (for profiling
//                                one place, as under callgrind)
//   map_figures load DATA        load time and memory of the two files
//   map_figures fidelity DATA FULL
//                                share of FULL's coast pixels that DATA's
//                                coast covers within 1 pixel, per range, at
//                                the 40 route points of bench_frame
//
// DATA and FULL are folders with world_coast.dat and rivers.dat. Each mode
// prints "name value" lines that bench/map/run.sh puts in its table.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "display/map_display.h"
#include "display/map_frame.h"
#include "drained_clip_trace.h"
#include "geodata/trace/trace_writer.h"
#include "host_canvas.h"
#include "host_stand_in.h"
#include "link/host_services.h"
#include "link/map_colours.h"
#include "link/plugin_init.h"
#include "scenario.h"
#include "trace_reader_placement.h"

namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::HostStandIn;
using Clock = std::chrono::steady_clock;

constexpr const char* kDemoRoute = tolvern_bench::kDemoRoute;
constexpr double kWidestRange = 5.0;
constexpr double kFrameBudgetMs = 20.0;  // 50 Hz
constexpr int kRuns = 10;                 // rebuilds of each centre timed in the scan

HostStandIn& Host() { return tolvern_bench::BenchHost(); }

using DrainedTrace = tolvern_bench::DrainedClipTrace;

std::unique_ptr<MapDisplay> Load(const std::string& folder, bool rivers = true) {
  const std::string coast = folder + "/world_coast.dat";
  const std::string river = rivers ? folder + "/rivers.dat" : folder + "/no-rivers-here";
  auto display = std::make_unique<MapDisplay>(coast.c_str(), river.c_str());
  if (!display->coastLayer.loaded || display->coastLayer.segmentCount == 0) {
    std::fprintf(stderr, "map_figures: %s did not load\n", coast.c_str());
    std::exit(1);
  }
  return display;
}

bool Rebuilding(const MapDisplay& display) {
  return display.state.coastRebuild != 0 || (display.riverLayer.loaded && display.state.riverRebuild != 0);
}

// A rebuild from scratch at `position` and `range`; returns the slowest
// frame in milliseconds.
double TimedRebuild(MapDisplay& display, tolvern_host::HostCanvas& canvas, GeoDegrees position, double range) {
  Host().SetOwnPosition(position);
  display.state.rangeFactor = range;
  display.state.coastRebuild = 1;
  display.state.riverRebuild = 1;
  display.state.coastProgress = 0.0;
  display.state.riverProgress = 0.0;
  double worst = 0.0;
  do {
    const Clock::time_point start = Clock::now();
    DrawMapFrame(display, canvas.canvas());
    worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  } while (Rebuilding(display));
  Host().calls().Clear();
  return worst;
}

int Route(const std::string& folder) {
  auto display = Load(folder);
  DrainedTrace trace({&display->coastLayer, &display->riverLayer});
  tolvern_host::HostCanvas canvas;
  tolvern_host::Scenario scenario;
  tolvern_host::ParseRoute(kDemoRoute, scenario.route);
  scenario.speedKnots = 480.0;
  constexpr double kFps = 30.0;
  const double seconds =
      scenario.RouteLengthFeet() / (scenario.speedKnots * tolvern_host::kFeetPerNauticalMile / 3600.0);
  const auto frames = static_cast<std::int64_t>(seconds * kFps);
  Host().SetFrameTime(1.0 / kFps);
  std::int64_t partial = 0;
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    if (frame > 0 && frame % 600 == 0) {  // the zoom click of the range cycle
      display->state.rangeFactor /= 2.0;
      if (display->state.rangeFactor < display->state.minRange) {
        display->state.rangeFactor = 5.0;
      }
      display->state.coastRebuild = 1;
      display->state.riverRebuild = 1;
    }
    Host().SetOwnPosition(scenario.PositionAt(static_cast<double>(frame) / kFps));
    DrawMapFrame(*display, canvas.canvas());
    partial += Rebuilding(*display) ? 1 : 0;
    if ((frame & 1023) == 0) {
      Host().calls().Clear();
    }
  }
  std::printf("route_frames %lld\nroute_partial_frames %lld\n", static_cast<long long>(frames),
              static_cast<long long>(partial));
  return 0;
}

struct Centre {
  double edges;
  GeoDegrees position;
};

// Edges of the polylines whose box meets the widest view box, for every
// centre of a 0.5-degree grid over the data, busiest first.
std::vector<Centre> BusiestCentres(const LineLayer& layer) {
  constexpr double kStep = 0.5;
  const double reach = 0.8 * kWidestRange;
  const std::int32_t columns = 720, rows = 360;
  std::vector<double> edges(static_cast<std::size_t>(columns * rows), 0.0);
  for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
    const LineSegment& s = layer.segments[k];
    // centre c meets the box when c - reach < maxX and c + reach > minX
    const auto i0 = std::max(0, static_cast<std::int32_t>(std::floor((s.minX - reach + 180.0) / kStep)));
    const auto i1 = std::min(columns - 1, static_cast<std::int32_t>(std::ceil((s.maxX + reach + 180.0) / kStep)));
    const auto j0 = std::max(0, static_cast<std::int32_t>(std::floor((s.minY - reach + 90.0) / kStep)));
    const auto j1 = std::min(rows - 1, static_cast<std::int32_t>(std::ceil((s.maxY + reach + 90.0) / kStep)));
    for (std::int32_t i = i0; i <= i1; ++i) {
      const double x = -180.0 + i * kStep;
      if (!(x - reach < s.maxX && x + reach > s.minX)) continue;
      for (std::int32_t j = j0; j <= j1; ++j) {
        const double y = -90.0 + j * kStep;
        if (y - reach < s.maxY && y + reach > s.minY) {
          edges[static_cast<std::size_t>(i * rows + j)] += std::max<double>(s.pointCount, 1) - 1.0;
        }
      }
    }
  }
  std::vector<Centre> centres;
  for (std::int32_t i = 0; i < columns; ++i) {
    for (std::int32_t j = 0; j < rows; ++j) {
      const double e = edges[static_cast<std::size_t>(i * rows + j)];
      if (e > 0) centres.push_back(Centre{e, GeoDegrees{-90.0 + j * kStep, -180.0 + i * kStep}});
    }
  }
  std::sort(centres.begin(), centres.end(), [](const Centre& a, const Centre& b) { return a.edges > b.edges; });
  return centres;
}

struct Slowest {
  double ms = 0.0;
  GeoDegrees where;
};

// The slowest rebuild frame at the widest range over the first `tried`
// centres, each the least of kRuns rebuilds there.
Slowest SlowestAtWidest(MapDisplay& display, tolvern_host::HostCanvas& canvas, const std::vector<Centre>& centres,
                        std::size_t tried) {
  Slowest slowest{0.0, centres.front().position};
  for (std::size_t c = 0; c < tried; ++c) {
    // The least of kRuns runs: the machine's noise only ever adds time, and
    // on a shared machine it comes and goes in bursts longer than a frame.
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
      best = std::min(best, TimedRebuild(display, canvas, centres[c].position, kWidestRange));
    }
    if (best > slowest.ms) {
      slowest = Slowest{best, centres[c].position};
    }
  }
  return slowest;
}

int Scan(const std::string& folder) {
  auto display = Load(folder);
  DrainedTrace trace({&display->coastLayer, &display->riverLayer});
  tolvern_host::HostCanvas canvas;
  Host().SetFrameTime(0.02);
  const std::vector<Centre> centres = BusiestCentres(display->coastLayer);
  if (centres.empty()) {
    std::fprintf(stderr, "map_figures: nothing in view anywhere\n");
    return 1;
  }
  const std::size_t tried = std::min<std::size_t>(12, centres.size());
  const Slowest slowest = SlowestAtWidest(*display, canvas, centres, tried);
  std::printf(
      "scan_centres %zu\nscan_timed %zu\nslowest_rebuild_frame_ms %.3f\nslowest_rebuild_share %.1f\n"
      "slowest_rebuild_at %.2f,%.2f\n",
      centres.size(), tried, slowest.ms, 100.0 * slowest.ms / kFrameBudgetMs, slowest.where.latitude,
      slowest.where.longitude);
  // The same with the pipe's reader on the frame's own CPU, the steady sink
  // the cost model is fitted to: the frame pays for its trace being read,
  // never for a sleeping reader's CPU to wake (trace_reader_placement.h).
  {
    const tolvern_bench::PlacedClipTrace placed(tolvern_bench::ReaderPlacement::kWritersCpu);
    display->coastLayer.SetTraceOutput(placed.file());
    display->riverLayer.SetTraceOutput(placed.file());
    const Slowest onWritersCpu = SlowestAtWidest(*display, canvas, centres, tried);
    display->coastLayer.SetTraceOutput(trace.file());
    display->riverLayer.SetTraceOutput(trace.file());
    std::printf("slowest_rebuild_frame_ms_reader_on_writers_cpu %.3f\nslowest_rebuild_at_reader_on_writers_cpu %.2f,%.2f\n",
                onWritersCpu.ms, onWritersCpu.where.latitude, onWritersCpu.where.longitude);
  }
  // The narrower ranges at the same centres: each box lies inside the
  // widest one about its centre, so these frames should cost no more.
  for (double range = kWidestRange / 2.0; range >= 0.15625; range /= 2.0) {
    double slowestHere = 0.0;
    for (std::size_t c = 0; c < tried; ++c) {
      double best = 1e30;
      for (int run = 0; run < kRuns; ++run) {
        best = std::min(best, TimedRebuild(*display, canvas, centres[c].position, range));
      }
      slowestHere = std::max(slowestHere, best);
    }
    std::printf("slowest_rebuild_frame_ms_%03.0f %.3f\n", range * 30.0, slowestHere);
  }
  // Steady frames at the busiest centre: visible sets complete, no step.
  TimedRebuild(*display, canvas, centres.front().position, kWidestRange);
  constexpr int kFrames = 2000;
  const Clock::time_point start = Clock::now();
  for (int f = 0; f < kFrames; ++f) {
    DrawMapFrame(*display, canvas.canvas());
    if ((f & 511) == 0) Host().calls().Clear();
  }
  const double steady = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
  std::printf("steady_frame_ms %.3f\nsteady_frame_share %.2f\nsteady_at %.2f,%.2f\n", steady,
              100.0 * steady / kFrameBudgetMs, centres.front().position.latitude, centres.front().position.longitude);
  return 0;
}

int RebuildAt(const std::string& folder, const char* latitude, const char* longitude) {
  auto display = Load(folder);
  DrainedTrace trace({&display->coastLayer, &display->riverLayer});
  tolvern_host::HostCanvas canvas;
  Host().SetFrameTime(0.02);
  const GeoDegrees where{std::strtod(latitude, nullptr), std::strtod(longitude, nullptr)};
  double best = 1e30;
  for (int run = 0; run < 20; ++run) {
    best = std::min(best, TimedRebuild(*display, canvas, where, kWidestRange));
  }
  std::printf("rebuild_frame_ms %.3f\nrebuild_at %.2f,%.2f\n", best, where.latitude, where.longitude);
  return 0;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

int LoadFigures(const std::string& folder) {
  const long before = ResidentKiB();
  const Clock::time_point start = Clock::now();
  auto display = Load(folder);
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const long after = ResidentKiB();
  std::printf(
      "load_ms %.1f\nload_memory_mib %.1f\ncoast_polylines %u\ncoast_chunks %u\nriver_polylines %u\n"
      "river_chunks %u\n",
      took, static_cast<double>(after - before) / 1024.0, display->coastLayer.segmentCount,
      display->coastLayer.chunkCount, display->riverLayer.segmentCount, display->riverLayer.chunkCount);
  return 0;
}

// Coast pixels of a complete rebuild at `position` and `range`: 1 where the
// canvas holds CoastColour.
std::vector<std::uint8_t> CoastPixels(MapDisplay& display, GeoDegrees position, double range) {
  tolvern_host::HostCanvas canvas;
  TimedRebuild(display, canvas, position, range);
  DrawMapFrame(display, canvas.canvas());  // the whole set, drawn once more on a cleared canvas
  Host().calls().Clear();
  std::vector<std::uint8_t> coast(200 * 200, 0);
  for (std::int32_t y = 0; y < 200; ++y) {
    for (std::int32_t x = 0; x < 200; ++x) {
      coast[static_cast<std::size_t>(y * 200 + x)] = canvas.pixel(x, y) == CoastColour ? 1 : 0;
    }
  }
  return coast;
}

int Fidelity(const std::string& folder, const std::string& fullFolder) {
  auto drawn = Load(folder, false);
  auto full = Load(fullFolder, false);
  FILE* devNull = std::fopen("/dev/null", "w");
  drawn->coastLayer.SetTraceOutput(devNull);
  full->coastLayer.SetTraceOutput(devNull);
  tolvern_host::Scenario scenario;
  tolvern_host::ParseRoute(kDemoRoute, scenario.route);
  scenario.speedKnots = 1.0;
  const double seconds = scenario.RouteLengthFeet() / (tolvern_host::kFeetPerNauticalMile / 3600.0);
  for (double range = kWidestRange; range >= 0.15625; range /= 2.0) {
    std::int64_t reference = 0, covered = 0;
    for (int p = 0; p < 40; ++p) {
      const GeoDegrees position = scenario.PositionAt(seconds * p / 39);
      const std::vector<std::uint8_t> want = CoastPixels(*full, position, range);
      const std::vector<std::uint8_t> have = CoastPixels(*drawn, position, range);
      for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
          if (want[static_cast<std::size_t>(y * 200 + x)] == 0) continue;
          ++reference;
          bool near = false;
          for (std::int32_t dy = -1; dy <= 1 && !near; ++dy) {
            for (std::int32_t dx = -1; dx <= 1 && !near; ++dx) {
              const std::int32_t nx = x + dx, ny = y + dy;
              near = nx >= 0 && ny >= 0 && nx < 200 && ny < 200 && have[static_cast<std::size_t>(ny * 200 + nx)] != 0;
            }
          }
          covered += near ? 1 : 0;
        }
      }
    }
    std::printf("fidelity_%03.0f %.1f\n", range * 30.0,
                reference > 0 ? 100.0 * static_cast<double>(covered) / static_cast<double>(reference) : 100.0);
  }
  drawn->coastLayer.SetTraceOutput(stdout);
  full->coastLayer.SetTraceOutput(stdout);
  std::fclose(devNull);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "route" && argc == 3) return Route(argv[2]);
  if (mode == "scan" && argc == 3) return Scan(argv[2]);
  if (mode == "rebuild" && argc == 5) return RebuildAt(argv[2], argv[3], argv[4]);
  if (mode == "load" && argc == 3) return LoadFigures(argv[2]);
  if (mode == "fidelity" && argc == 4) return Fidelity(argv[2], argv[3]);
  std::fprintf(stderr, "usage: map_figures route|scan|load DATA, map_figures rebuild DATA LAT LON, or map_figures fidelity DATA FULL\n");
  return 2;
}
