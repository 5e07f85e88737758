// Frames of the map on the world data, in-process against the host
// stand-in's service table:
//   BM_SteadyFrame/DATA/TRACE        a frame with the visible sets complete
//                                    and the vehicle still (no rebuild step),
//                                    after the first rebuild since load;
//   BM_WorstRebuildFrame/DATA/TRACE  per iteration one complete rebuild at the
//                                    next of 40 points along the demo route;
//                                    the time is that of the cycle's slowest
//                                    frame (counter worst_us: the slowest of all);
//   BM_StandInServiceCall            one host service call through the
//                                    stand-in, which logs every call (three
//                                    such calls are part of every frame).
// With --probe=rebuild|again|steady FOLDER LATITUDE LONGITUDE [REPEAT] the
// program instead loads FOLDER's world data, stands at the position
// (degrees) and measures one frame: the first frame after load, which
// rebuilds both layers (one chunk of each when the files say so); a frame
// that rebuilds them again after that, as movement would, releasing the
// copies of the first; or a steady frame after the rebuild. The frame runs between callgrind's start and stop of
// instrumentation (valgrind --tool=callgrind --instr-atstart=no counts its
// instructions alone), and REPEAT times more on fresh loads outside
// valgrind, printing the fastest and the median wall time.
// DATA is low or full: folders holding world_coast.dat and rivers.dat, from
// TOLVERN_BENCH_DATA_LOW (default: the source tree's data/) and
// TOLVERN_BENCH_DATA_FULL (no default; the cases skip without it). TRACE is
// where the clipper's trace lines go: devnull, or pipe (a pipe drained by a
// reader thread, as a host's console would be).
//
// The stand-in's text, overlay and present services are left out of the
// table: they are the host's work, not the plug-in's, and the stand-in's
// present copies the canvas into an image for its pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "callgrind_marks.h"
#include "display/map_display.h"
#include "display/map_frame.h"
#include "geodata/trace/trace_writer.h"
#include "host_canvas.h"
#include "host_stand_in.h"
#include "link/host_services.h"
#include "link/plugin_init.h"
#include "scenario.h"

namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::HostStandIn;

// The route scripts/demo flies: off Brest, Ushant, the Scilly Isles, Land's
// End and the Lizard, the north Cornish coast, the Bristol Channel, the Severn.
constexpr const char* kDemoRoute = tolvern_bench::kDemoRoute;
constexpr std::int32_t kRoutePoints = 40;
// A steady frame stands over Cornwall, on the route, with coast on all sides.
constexpr GeoDegrees kSteadyPosition{50.40, -5.00};
constexpr double kFrameSeconds = 0.02;  // 50 frames a second
constexpr std::int32_t kTrafficObjects = 8;

// The one stand-in, with the frame time of a 50 Hz host.
HostStandIn& Host() {
  static HostStandIn& host = []() -> HostStandIn& {
    HostStandIn& made = tolvern_bench::BenchHost();
    made.SetFrameTime(kFrameSeconds);
    return made;
  }();
  return host;
}

// The own vehicle at `position`, with objects around it at spread bearings,
// every third beyond the distance at which the map marks them.
void StandAt(GeoDegrees position) {
  std::vector<tolvern_host::HostObject> objects;
  for (std::int32_t i = 0; i < kTrafficObjects; ++i) {
    const double feet = i % 3 == 2 ? 200000.0 : 30000.0 + 12000.0 * i;
    objects.push_back(tolvern_host::HostObject{tolvern_host::Destination(position, 45.0 * i + 10.0, feet)});
  }
  Host().SetObjects(std::move(objects));
  Host().SetOwnPosition(position);
}

struct DataSet {
  const char* name;
  const char* variable;
  const char* fallback;  // null: none
};

constexpr DataSet kLow{"low", "TOLVERN_BENCH_DATA_LOW", TOLVERN_DEFAULT_DATA_LOW};
constexpr DataSet kFull{"full", "TOLVERN_BENCH_DATA_FULL", nullptr};

std::string FolderOf(const DataSet& data) {
  const char* value = std::getenv(data.variable);
  if (value != nullptr && *value != '\0') {
    return value;
  }
  return data.fallback != nullptr ? data.fallback : "";
}

// One MapDisplay at a time (the full set holds a few hundred megabytes),
// kept while the cases on the same data run unless `fresh` asks for the
// state right after load.
MapDisplay* DisplayFor(const DataSet& data, std::string& error, bool fresh = false) {
  static std::unique_ptr<MapDisplay> display;
  static std::string loadedFolder;
  const std::string folder = FolderOf(data);
  if (folder.empty()) {
    error = std::string("set ") + data.variable + " to a folder with world_coast.dat and rivers.dat";
    return nullptr;
  }
  const std::string coast = folder + "/world_coast.dat";
  const std::string rivers = folder + "/rivers.dat";
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(coast, ignored)) {
    error = "no " + coast + " (scripts/bench makes it)";
    return nullptr;
  }
  if (!display || loadedFolder != folder || fresh) {
    display.reset();
    display = std::make_unique<MapDisplay>(coast.c_str(), rivers.c_str());
    loadedFolder = folder;
  }
  if (!display->coastLayer.loaded || display->coastLayer.segmentCount == 0) {
    error = coast + " did not load";
    return nullptr;
  }
  return display.get();
}

enum class TraceTarget { DevNull, Pipe };

// Points the trace of the display's layers at the null device or at a pipe
// whose other end a thread reads and throws away, until destroyed.
class TraceSink {
 public:
  TraceSink(TraceTarget target, MapDisplay& display) : display_(display) {
    if (target == TraceTarget::DevNull) {
      file_ = std::fopen("/dev/null", "w");
    } else {
      int ends[2];
      if (pipe(ends) == 0) {
        file_ = fdopen(ends[1], "w");
        reader_ = std::thread([this, in = ends[0]] {
          char buffer[65536];
          for (;;) {
            const ssize_t got = read(in, buffer, sizeof buffer);
            if (got <= 0) {
              break;
            }
            bytes_ += static_cast<std::uint64_t>(got);
          }
          close(in);
        });
      }
    }
    display_.coastLayer.SetTraceOutput(file_);
    display_.riverLayer.SetTraceOutput(file_);
  }
  ~TraceSink() {
    display_.coastLayer.SetTraceOutput(stdout);
    display_.riverLayer.SetTraceOutput(stdout);
    if (file_ != nullptr) {
      std::fclose(file_);  // the reader sees the end of the pipe
    }
    if (reader_.joinable()) {
      reader_.join();
    }
  }
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;
  bool ok() const { return file_ != nullptr; }
  // Bytes drained so far, including what the stream still buffers once flushed.
  std::uint64_t drained() {
    std::fflush(file_);
    return bytes_.load();
  }

 private:
  MapDisplay& display_;
  std::FILE* file_ = nullptr;
  std::thread reader_;
  std::atomic<std::uint64_t> bytes_{0};
};

bool Rebuilding(const MapDisplay& display) {
  return display.state.coastRebuild != 0 || (display.riverLayer.loaded && display.state.riverRebuild != 0);
}

// Frames until both layers have finished their rebuild.
void CompleteRebuild(MapDisplay& display, tolvern_host::HostCanvas& canvas) {
  DrawMapFrame(display, canvas.canvas());
  while (Rebuilding(display)) {
    DrawMapFrame(display, canvas.canvas());
  }
  Host().calls().Clear();
}

// The stand-in logs each service call; the log is emptied every so many
// frames, outside the timing.
void TrimLog(benchmark::State& state, std::uint32_t& frames) {
  if ((++frames & 1023U) == 0) {
    state.PauseTiming();
    Host().calls().Clear();
    state.ResumeTiming();
  }
}

// Steady frames after the first rebuild that follows load, as the host
// sees them once the map has opened. (Copies made by later rebuilds, after
// earlier ones were released, can lie better in memory: the figure depends
// on that history, so each run starts from a fresh load.)
void SteadyFrame(benchmark::State& state, DataSet data, TraceTarget target) {
  std::string error;
  MapDisplay* display = DisplayFor(data, error, true);
  if (display == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  TraceSink sink(target, *display);
  if (!sink.ok()) {
    state.SkipWithError("no trace stream");
    return;
  }
  tolvern_host::HostCanvas canvas;
  StandAt(kSteadyPosition);
  CompleteRebuild(*display, canvas);
  std::uint32_t frames = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawMapFrame(*display, canvas.canvas()));
    TrimLog(state, frames);
  }
  if (Rebuilding(*display)) {
    state.SkipWithError("a rebuild started while the vehicle stood still");
    return;
  }
  std::int32_t edges = 0;
  for (const LineLayer* layer : {&display->coastLayer, &display->riverLayer}) {
    for (std::int32_t k = 0; k < layer->visible.lineCount; ++k) {
      edges += std::max(layer->visible.lines[k].pointCount - 1, 0);
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["edges"] = edges;
}

std::vector<GeoDegrees> DemoRoutePoints() {
  tolvern_host::Scenario scenario;
  tolvern_host::ParseRoute(kDemoRoute, scenario.route);
  scenario.speedKnots = 1.0;
  const double seconds = scenario.RouteLengthFeet() / (tolvern_host::kFeetPerNauticalMile / 3600.0);
  std::vector<GeoDegrees> points;
  for (std::int32_t i = 0; i < kRoutePoints; ++i) {
    points.push_back(scenario.PositionAt(seconds * i / (kRoutePoints - 1)));
  }
  return points;
}

void WorstRebuildFrame(benchmark::State& state, DataSet data, TraceTarget target) {
  std::string error;
  MapDisplay* display = DisplayFor(data, error);
  if (display == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  TraceSink sink(target, *display);
  if (!sink.ok()) {
    state.SkipWithError("no trace stream");
    return;
  }
  const std::vector<GeoDegrees> route = DemoRoutePoints();
  tolvern_host::HostCanvas canvas;
  StandAt(route.back());
  CompleteRebuild(*display, canvas);

  using Clock = std::chrono::steady_clock;
  std::size_t next = 0;
  double worstOfAll = 0.0;
  double cycleSeconds = 0.0;
  std::uint64_t cycleFrames = 0;
  const std::uint64_t traceBefore = target == TraceTarget::Pipe ? sink.drained() : 0;
  for (auto _ : state) {
    // Far enough from the last point to start a rebuild from scratch.
    StandAt(route[next]);
    next = (next + 1) % route.size();
    double worst = 0.0;
    do {
      const Clock::time_point start = Clock::now();
      benchmark::DoNotOptimize(DrawMapFrame(*display, canvas.canvas()));
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      worst = std::max(worst, took);
      cycleSeconds += took;
      ++cycleFrames;
    } while (Rebuilding(*display));
    state.SetIterationTime(worst);
    worstOfAll = std::max(worstOfAll, worst);
    Host().calls().Clear();
  }
  const auto cycles = static_cast<double>(state.iterations());
  state.counters["worst_us"] = worstOfAll * 1e6;
  state.counters["frames/cycle"] = static_cast<double>(cycleFrames) / cycles;
  state.counters["cycle_ms"] = cycleSeconds * 1e3 / cycles;
  if (target == TraceTarget::Pipe) {
    state.counters["traceB/cycle"] = static_cast<double>(sink.drained() - traceBefore) / cycles;
  }
}

void StandInServiceCall(benchmark::State& state) {
  Host();
  std::uint32_t calls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HostFrameTime());
    TrimLog(state, calls);
  }
}

// The frame of --probe, timed; the instructions of that frame alone are
// counted when the program runs under callgrind. A first rebuild needs a
// fresh load each time; the other kinds reuse the display, as a flight does.
enum class ProbeKind { kRebuild, kRebuildAgain, kSteady };

double ProbeFrame(std::unique_ptr<MapDisplay>& display, const std::string& folder, ProbeKind kind,
                  GeoDegrees position) {
  tolvern_host::HostCanvas canvas;
  StandAt(position);
  if (!display || kind == ProbeKind::kRebuild) {
    display.reset();
    display = std::make_unique<MapDisplay>((folder + "/world_coast.dat").c_str(), (folder + "/rivers.dat").c_str());
  }
  TraceSink sink(TraceTarget::DevNull, *display);
  if (kind != ProbeKind::kRebuild) {
    CompleteRebuild(*display, canvas);
  }
  if (kind == ProbeKind::kRebuildAgain) {
    // What the movement test sets: both layers start over.
    display->state.coastRebuild = 1;
    display->state.riverRebuild = 1;
    display->state.coastProgress = 0.0;
    display->state.riverProgress = 0.0;
  }
  Host().calls().Clear();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  CALLGRIND_START_INSTRUMENTATION;
  DrawMapFrame(*display, canvas.canvas());
  CALLGRIND_STOP_INSTRUMENTATION;
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  Host().calls().Clear();
  return took;
}

int RunProbe(int argc, char** argv) {
  const std::string kind = argv[1] + std::strlen("--probe=");
  if ((kind != "rebuild" && kind != "again" && kind != "steady") || argc < 5) {
    std::fprintf(stderr, "usage: %s --probe=rebuild|again|steady FOLDER LATITUDE LONGITUDE [REPEAT]\n", argv[0]);
    return 2;
  }
  const GeoDegrees position{std::atof(argv[3]), std::atof(argv[4])};
  const int repeat = argc > 5 ? std::atoi(argv[5]) : 0;
  const ProbeKind probe = kind == "rebuild" ? ProbeKind::kRebuild
                          : kind == "again" ? ProbeKind::kRebuildAgain
                                            : ProbeKind::kSteady;
  std::unique_ptr<MapDisplay> display;
  ProbeFrame(display, argv[2], probe, position);
  std::vector<double> times;
  for (int k = 0; k < repeat; ++k) {
    times.push_back(ProbeFrame(display, argv[2], probe, position));
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    std::printf("%s frame: fastest %.3f ms, median %.3f ms of %d\n", kind.c_str(), times.front() * 1e3,
                times[times.size() / 2] * 1e3, repeat);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--probe=", 8) == 0) {
    return RunProbe(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  for (const DataSet& data : {kLow, kFull}) {
    for (TraceTarget target : {TraceTarget::DevNull, TraceTarget::Pipe}) {
      const std::string suffix = std::string("/") + data.name + (target == TraceTarget::DevNull ? "/devnull" : "/pipe");
      benchmark::RegisterBenchmark(("BM_SteadyFrame" + suffix).c_str(), SteadyFrame, data, target)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_WorstRebuildFrame" + suffix).c_str(), WorstRebuildFrame, data, target)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("BM_StandInServiceCall", StandInServiceCall);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
