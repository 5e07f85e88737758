// Loader throughput against a plain fgets + strtod/strtol loop, memory held
// after loading, one rebuild step over coastline-sized polylines, and the
// clipper's trace line against printf.
//
// With --probe=CASE ARGUMENT the program instead runs one case once between
// callgrind's start and stop of instrumentation, so that
// valgrind --tool=callgrind --instr-atstart=no counts its instructions alone:
//   --probe=load FILE      LineLayer loading FILE
//   --probe=limit FILE     the least work of a load (load_limit.h) on FILE
//   --probe=limit-check FILE  whether that load's records are the loader's,
//                          bit for bit (exit status 1 when not)
//   --probe=fgets FILE     the fgets + strtok + strtod/strtol reading of FILE
//   --probe=memchr FILE    reading FILE through a 64 KiB buffer and finding
//                          its line feeds with memchr, the floor of any pass
//   --probe=trace COUNT    COUNT trace lines of sample values, gathered in
//                          one batch, to /dev/null
//   --probe=chain COUNT    COUNT trace lines as a polyline's edges give them,
//                          each starting at the point the last one ended at
//   --probe=printf COUNT   the same lines as --probe=trace, by fprintf
// It prints what the case handled (points, lines) for the per-item figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "callgrind_marks.h"
#include "geodata/line_set/geo_alloc.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata/trace/trace_writer.h"
#include "load_limit.h"
#include "geo_heap_probe.h"

using tolvern_test::GeoBytesHeld;

namespace {

// Writes a line-set file of wiggly polylines (random walks of 50 to 500
// points, like coastline pieces) scattered around the box from (-10, 40)
// to (10, 60), in the "%f %f" style the converter writes. Returns the
// number of points.
std::size_t WriteLineSet(const char* path, std::uint32_t polylines, std::uint32_t chunkCount, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> start(-14.0, 14.0);
  std::uniform_real_distribution<double> startLatitude(36.0, 64.0);
  std::uniform_real_distribution<double> step(-0.02, 0.02);
  std::uniform_int_distribution<int> size(50, 500);
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::abort();
  }
  std::fprintf(file, "%u %u 30\n", polylines, chunkCount);
  std::size_t total = 0;
  std::vector<double> xs;
  std::vector<double> ys;
  for (std::uint32_t k = 0; k < polylines; ++k) {
    const int n = size(random);
    xs.assign(1, start(random));
    ys.assign(1, startLatitude(random));
    for (int p = 1; p < n; ++p) {
      xs.push_back(xs.back() + step(random));
      ys.push_back(ys.back() + step(random));
    }
    double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int p = 0; p < n; ++p) {
      minX = std::min(minX, xs[static_cast<std::size_t>(p)]);
      maxX = std::max(maxX, xs[static_cast<std::size_t>(p)]);
      minY = std::min(minY, ys[static_cast<std::size_t>(p)]);
      maxY = std::max(maxY, ys[static_cast<std::size_t>(p)]);
    }
    std::fprintf(file, "%u %f %f %f %f %d\n", k, minX, minY, maxX, maxY, n);
    for (int p = 0; p < n; ++p) {
      std::fprintf(file, "%f %f\n", xs[static_cast<std::size_t>(p)], ys[static_cast<std::size_t>(p)]);
    }
    total += static_cast<std::size_t>(n);
  }
  std::fclose(file);
  return total;
}

struct Fixture {
  std::string path;
  std::size_t points = 0;
  std::size_t polylines = 0;
  std::size_t bytes = 0;
};

// 2.2 million points or so, written once per run.
const Fixture& LargeLineSet() {
  static Fixture fixture = [] {
    Fixture f;
    f.path = "/tmp/bench_geodata_" + std::to_string(getpid()) + ".dat";
    f.polylines = 8000;
    f.points = WriteLineSet(f.path.c_str(), static_cast<std::uint32_t>(f.polylines), 16, 1);
    std::FILE* file = std::fopen(f.path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    f.bytes = static_cast<std::size_t>(std::ftell(file));
    std::fclose(file);
    return f;
  }();
  return fixture;
}

// Bytes the C library hands out, from its arenas and as separate mappings.
std::size_t MallocBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_LoadLineSet(benchmark::State& state) {
  const Fixture& f = LargeLineSet();
  std::size_t held = 0;
  std::size_t mallocDelta = 0;
  for (auto _ : state) {
    const std::size_t mallocBefore = MallocBytesInUse();
    const std::size_t heldBefore = GeoBytesHeld();
    LineLayer layer(f.path.c_str());
    held = GeoBytesHeld() - heldBefore;
    mallocDelta = MallocBytesInUse() - mallocBefore;
    benchmark::DoNotOptimize(layer.segments);
    if (layer.segmentCount != f.polylines) {
      state.SkipWithError("the line set did not load");
    }
  }
  const double floor = 16.0 * static_cast<double>(f.points) + static_cast<double>(f.polylines * sizeof(LineSegment));
  state.counters["points"] = static_cast<double>(f.points);
  state.counters["fileMB"] = static_cast<double>(f.bytes) / 1e6;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(f.points), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["heldBytes"] = static_cast<double>(held);
  state.counters["mallocBytes"] = static_cast<double>(mallocDelta);
  // Against 16 bytes per point plus the polyline records; the visible lines
  // (8 bytes per polyline) and the allocator's own headers are the rest.
  state.counters["held/floor"] = static_cast<double>(held) / floor;
  state.counters["malloc/floor"] = static_cast<double>(mallocDelta) / floor;
}
BENCHMARK(BM_LoadLineSet)->Unit(benchmark::kMillisecond);

// The reading a plain C program would do: fgets into a 512-byte buffer,
// strtok at spaces, strtol and strtod.
// Returns the number of points read.
std::size_t FgetsStrtodRead(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    return 0;
  }
  std::size_t points = 0;
  char line[512];
  if (std::fgets(line, sizeof line, file) == nullptr) {
    std::fclose(file);
    return 0;
  }
  const long count = std::strtol(std::strtok(line, " "), nullptr, 10);
  std::vector<LineSegment> segments(static_cast<std::size_t>(count));
  for (LineSegment& s : segments) {
    if (std::fgets(line, sizeof line, file) == nullptr) {
      break;
    }
    s.id = static_cast<std::int32_t>(std::strtol(std::strtok(line, " "), nullptr, 10));
    s.minX = std::strtod(std::strtok(nullptr, " "), nullptr);
    s.minY = std::strtod(std::strtok(nullptr, " "), nullptr);
    s.maxX = std::strtod(std::strtok(nullptr, " "), nullptr);
    s.maxY = std::strtod(std::strtok(nullptr, " "), nullptr);
    s.pointCount = static_cast<std::uint32_t>(std::strtol(std::strtok(nullptr, " "), nullptr, 10));
    s.points = static_cast<GeoPoint*>(std::malloc(s.pointCount * sizeof(GeoPoint)));
    for (std::uint32_t p = 0; p < s.pointCount; ++p) {
      if (std::fgets(line, sizeof line, file) == nullptr) {
        break;
      }
      s.points[p].x = std::strtod(std::strtok(line, " "), nullptr);
      s.points[p].y = std::strtod(std::strtok(nullptr, " "), nullptr);
      ++points;
    }
  }
  std::fclose(file);
  benchmark::DoNotOptimize(segments.data());
  for (LineSegment& s : segments) {
    std::free(s.points);
  }
  return points;
}

// The reading a plain C program would do: fgets into a 512-byte buffer,
// strtok at spaces, strtol and strtod.
void BM_FgetsStrtodBaseline(benchmark::State& state) {
  const Fixture& f = LargeLineSet();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FgetsStrtodRead(f.path.c_str()));
  }
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(f.points), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FgetsStrtodBaseline)->Unit(benchmark::kMillisecond);

class DevNull {
 public:
  DevNull() : file_(std::fopen("/dev/null", "w")) {}
  ~DevNull() { std::fclose(file_); }
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.latitude = latitude;
  corner.longitude = longitude;
  return corner;
}

// One step over a chunk of 500 coastline-sized polylines, most of them in
// or across the view box, with every clip pass traced to /dev/null.
void BM_RebuildStep500(benchmark::State& state) {
  static const std::string path = "/tmp/bench_geodata_coast_" + std::to_string(getpid()) + ".dat";
  static const std::size_t points = WriteLineSet(path.c_str(), 2000, 4, 2);
  DevNull devNull;
  LineLayer layer(path.c_str(), devNull.get());
  const host_abi::OwnPosition low = Corner(-8.0, 42.0);
  const host_abi::OwnPosition high = Corner(8.0, 58.0);
  std::int64_t lines = 0;
  for (auto _ : state) {
    layer.RebuildStep(low, high, 0.0);
    lines = layer.visible.lineCount;
  }
  state.counters["chunkSize"] = static_cast<double>(layer.chunkSize);
  state.counters["visibleLines"] = static_cast<double>(lines);
  state.counters["setPoints"] = static_cast<double>(points);
}
BENCHMARK(BM_RebuildStep500)->Unit(benchmark::kMicrosecond);

struct TraceValues {
  GeoPoint p0, p1;
  double m;
};

const std::vector<TraceValues>& SampleTraceValues() {
  static const std::vector<TraceValues> values = [] {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> longitude(-180.0, 180.0);
    std::uniform_real_distribution<double> latitude(-90.0, 90.0);
    std::uniform_real_distribution<double> slope(-50.0, 50.0);
    std::vector<TraceValues> v(4096);
    for (TraceValues& t : v) {
      t = {{longitude(random), latitude(random)}, {longitude(random), latitude(random)}, slope(random)};
    }
    return v;
  }();
  return values;
}

void BM_TraceLine(benchmark::State& state) {
  const std::vector<TraceValues>& values = SampleTraceValues();
  DevNull devNull;
  ClipTraceWriter writer(devNull.get());
  std::size_t k = 0;
  for (auto _ : state) {
    const TraceValues& t = values[k++ & 4095];
    writer.Line(t.p0, t.p1, t.m);
  }
}
BENCHMARK(BM_TraceLine);

void BM_PrintfTraceLine(benchmark::State& state) {
  const std::vector<TraceValues>& values = SampleTraceValues();
  DevNull devNull;
  std::size_t k = 0;
  for (auto _ : state) {
    const TraceValues& t = values[k++ & 4095];
    std::fprintf(devNull.get(), "%.2f %.2f %.2f %.2f m=%.2f\n", t.p0.x, t.p1.x, t.p0.y, t.p1.y, t.m);
  }
}
BENCHMARK(BM_PrintfTraceLine);

// Line feeds of the file, found by memchr through a reused buffer.
std::size_t MemchrPass(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return 0;
  }
  static char buffer[65536];
  std::size_t lines = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got == 0) {
      break;
    }
    const char* p = buffer;
    const char* const end = buffer + got;
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(found) + 1;
    }
  }
  std::fclose(file);
  return lines;
}

int RunProbe(const std::string& kind, const char* argument) {
  std::size_t items = 0;
  const char* unit = "points";
  if (kind == "load") {
    const std::size_t mallocBefore = MallocBytesInUse();
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    LineLayer* layer = new LineLayer(argument);
    CALLGRIND_STOP_INSTRUMENTATION;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t mallocAfter = MallocBytesInUse();
    for (std::uint32_t k = 0; k < layer->segmentCount; ++k) {
      items += layer->segments[k].pointCount;
    }
    // Against 16 bytes a point plus the polyline records.
    const double floor = 16.0 * static_cast<double>(items) +
                         static_cast<double>(layer->segmentCount) * static_cast<double>(sizeof(LineSegment));
    std::printf("loaded %u polylines in %.1f ms, held %.3f and malloc %.3f of the floor, ", layer->segmentCount,
                seconds * 1e3, static_cast<double>(GeoBytesHeld()) / floor,
                static_cast<double>(mallocAfter - mallocBefore) / floor);
    delete layer;
  } else if (kind == "limit") {
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    LimitLoad load = LoadAtTheLimit(argument);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("loaded %u polylines in %.1f ms, ", load.recordCount,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
    items = load.pointCount;
    ReleaseLimitLoad(load);
  } else if (kind == "limit-check") {
    const LineLayer layer(argument);
    LimitLoad load = LoadAtTheLimit(argument);
    const bool same = SameRecords(load, layer.segments, layer.segmentCount);
    items = load.pointCount;
    ReleaseLimitLoad(load);
    if (!same) {
      std::printf("the limit's records differ from the loader's\n");
      return 1;
    }
    std::printf("the same records, ");
  } else if (kind == "fgets") {
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    items = FgetsStrtodRead(argument);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("read in %.1f ms, ",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
  } else if (kind == "memchr") {
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    items = MemchrPass(argument);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("read in %.1f ms, ",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
    unit = "lines";
  } else if (kind == "trace" || kind == "chain" || kind == "printf") {
    const std::vector<TraceValues>& values = SampleTraceValues();
    const auto count = static_cast<std::size_t>(std::atol(argument));
    DevNull devNull;
    if (kind == "trace") {
      CALLGRIND_START_INSTRUMENTATION;
      {
        ClipTraceWriter writer(devNull.get());
        for (std::size_t k = 0; k < count; ++k) {
          const TraceValues& t = values[k & 4095];
          writer.Line(t.p0, t.p1, t.m);
        }
      }
      CALLGRIND_STOP_INSTRUMENTATION;
    } else if (kind == "chain") {
      CALLGRIND_START_INSTRUMENTATION;
      {
        ClipTraceWriter writer(devNull.get());
        for (std::size_t k = 0; k < count; ++k) {
          const TraceValues& t = values[k & 4095];
          const TraceValues& next = values[(k + 1) & 4095];
          writer.Line(t.p1, next.p1, t.m);
        }
      }
      CALLGRIND_STOP_INSTRUMENTATION;
    } else {
      CALLGRIND_START_INSTRUMENTATION;
      for (std::size_t k = 0; k < count; ++k) {
        const TraceValues& t = values[k & 4095];
        std::fprintf(devNull.get(), "%.2f %.2f %.2f %.2f m=%.2f\n", t.p0.x, t.p1.x, t.p0.y, t.p1.y, t.m);
      }
      CALLGRIND_STOP_INSTRUMENTATION;
    }
    items = count;
    unit = "lines";
  } else {
    std::fprintf(stderr, "unknown probe %s\n", kind.c_str());
    return 2;
  }
  std::printf("%zu %s\n", items, unit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strncmp(argv[1], "--probe=", 8) == 0) {
    return RunProbe(argv[1] + 8, argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(LargeLineSet().path.c_str());
  std::remove(("/tmp/bench_geodata_coast_" + std::to_string(getpid()) + ".dat").c_str());
  return 0;
}
