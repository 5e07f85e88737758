// The rebuild frame and the steady frame of the map at one place, each
// beside a limit program that does exactly the frame's work on its layers
// and nothing more, with the fastest arithmetic the frame itself has, so
// that their ratio is measured in one run:
//
//   rebuild limit  the same boxes tested in the same order (each run of
//                  polylines' box, then the box of every polyline of each
//                  run that the view meets, from arrays of boxes), the same
//                  visible lines entered (the clipped copies' final points
//                  copied into the limit's own copies), the same trace
//                  bytes copied into an aligned block and written to the
//                  trace's stream a block at a time, in the block of 4 KiB
//                  to 256 KiB that moves them fastest to that stream
//                  (measured in the run that times it), and the steady
//                  limit;
//   steady limit   every point of the visible lines projected two lanes at
//                  once, as the frame projects them, into an array (where
//                  every point lies inside the canvas, four points at a
//                  time packed into 16-bit words, as the frame packs them),
//                  and the same pixels drawn: of a line without gaps its
//                  first point, then each edge that ends on another pixel
//                  than the last one drawn, of any other each edge between
//                  two points that are not gap markers, less each one that
//                  ends on the pixel the edge before it ended on, each
//                  through the painter's call for ends inside the canvas
//                  where both are.
//
// The set-up checks the limits against the frame: the boxes tested, the
// visible lines entered point for point, the trace bytes, and the pixels
// the layers draw on a cleared canvas; a limit that differs fails the
// program.
//
// The frames are whole frames of the plug-in (DrawMapFrame, against the
// host stand-in's service table with text, overlay and present left out);
// the limits leave out what a frame does besides its layers (clearing the
// canvas, the symbols, the stand-in's services), work that is the same
// whatever the layers hold and that no way of drawing them removes.
//
//   frame_limits probe KIND DATA LAT LON
//       KIND is rebuild, rebuild-limit, steady or steady-limit: sets up,
//       then runs that case once between callgrind's start and stop of
//       instrumentation (valgrind --tool=callgrind --instr-atstart=no),
//       the trace to /dev/null.
//   frame_limits times DATA LAT LON REPEAT
//       finds the rebuild limit's fastest block for /dev/null, then runs
//       the four cases REPEAT times each, in turn, with the trace to
//       /dev/null; then finds the fastest block for a pipe that a thread
//       drains, and runs the rebuild and its limit with the trace to that
//       pipe, each timed until the thread has read its trace. Prints the
//       median time of each (every block size's too), the slowest runs
//       into the pipe and the ratios, as key=value lines.
//   frame_limits pipe DATA LAT LON REPEAT PLACEMENT
//       the rebuild and its limit (each block of it) REPEAT times each, in
//       turn, with the trace to a drained pipe whose reader is placed as
//       PLACEMENT says (writers-cpu, awake-other-cpu or anywhere:
//       trace_reader_placement.h), each timed until the reader has read
//       its trace; prints the medians, the slowest runs and the ratio.
//   frame_limits trace DATA LAT LON
//       writes the trace of one rebuild to standard output, to compare the
//       frame's behaviour from one build to another.
//
// DATA is a folder with world_coast.dat and rivers.dat, each in one chunk;
// the place is in degrees, at the widest range.
#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_host.h"
#include "callgrind_marks.h"
#include "trace_reader_placement.h"
#include "canvas/line_painter.h"
#include "display/layer_step.h"
#include "display/map_display.h"
#include "display/map_frame.h"
#include "display/packed_offsets.h"
#include "drained_clip_trace.h"
#include "geodata/rebuild/block_boxes.h"
#include "geodata/trace/trace_writer.h"
#include "host_canvas.h"
#include "link/map_colours.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kWidestRange = 5.0;
// The rebuild limit's block where no faster one was measured (the probes).
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
// The blocks the limit may write its trace in, the largest last.
constexpr std::size_t kLimitBlockSizes[] = {std::size_t{4} << 10,  std::size_t{8} << 10,  std::size_t{16} << 10,
                                            std::size_t{32} << 10, std::size_t{64} << 10, std::size_t{128} << 10,
                                            std::size_t{256} << 10};
constexpr std::size_t kLargestLimitBlock = std::size_t{256} << 10;
constexpr std::uint32_t kRun = BlockBoxes::kPolylinesPerBlock;

tolvern_host::HostStandIn& Host() { return tolvern_bench::BenchHost(); }

bool Rebuilding(const MapDisplay& display) {
  return display.state.coastRebuild != 0 || (display.riverLayer.loaded && display.state.riverRebuild != 0);
}

void StartRebuild(MapDisplay& display) {
  display.state.coastRebuild = 1;
  display.state.riverRebuild = 1;
  display.state.coastProgress = 0.0;
  display.state.riverProgress = 0.0;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "frame_limits: the limit differs from the frame: %s\n", what);
  std::exit(1);
}

bool Meets(const GeoBox& view, const GeoBox& b) {
  return view.xmin < b.xmax && view.xmax > b.xmin && view.ymin < b.ymax && view.ymax > b.ymin;
}

// Two points of the limit's projected array between which an edge is drawn
// (equal for a line's first point where it lies outside the canvas).
struct DrawnEdge {
  std::uint32_t from;
  std::uint32_t to;
};

// A visible line as the rebuild enters it: its entry, and for a clipped
// copy where its final points are copied from (null for a polyline copied
// whole, whose entry points at the line set's own points).
struct PreparedEntry {
  VisibleLine line;
  const GeoPoint* copiedFrom;
};

// One layer's share of the limits.
struct LayerWork {
  const LineLayer* layer = nullptr;
  Colour colour = 0;
  std::vector<GeoBox> runBoxes;
  std::vector<GeoBox> boxes;
  std::vector<PreparedEntry> prepared;
  std::vector<VisibleLine> entries;  // what the rebuild limit enters
  std::vector<GeoPoint> copies;      // the limit's own clipped copies
  std::vector<GeoPoint> clippedFinal;
  std::vector<std::uint32_t> firstPoints;  // of lines without gaps, inside the canvas
  std::vector<DrawnEdge> insideEdges;      // both ends inside the canvas
  std::vector<DrawnEdge> otherEdges;
};

class Place {
 public:
  Place(const std::string& folder, double latitude, double longitude)
      : display_(std::make_unique<MapDisplay>((folder + "/world_coast.dat").c_str(), (folder + "/rivers.dat").c_str())),
        devNull_(std::fopen("/dev/null", "w")),
        sink_(devNull_),
        block_(static_cast<char*>(std::aligned_alloc(64, kLargestLimitBlock))) {
    SetTrace(devNull_);
    Host().SetFrameTime(0.02);
    Host().SetOwnPosition(tolvern_host::GeoDegrees{latitude, longitude});
    display_->state.rangeFactor = kWidestRange;
    CompleteRebuild();
    // The trace of one rebuild, for the limit to write again.
    std::FILE* captured = std::tmpfile();
    SetTrace(captured);
    StartRebuild(*display_);
    CompleteRebuild();
    std::fflush(captured);
    trace_.resize(static_cast<std::size_t>(std::ftell(captured)));
    std::rewind(captured);
    trace_.resize(std::fread(trace_.data(), 1, trace_.size(), captured));
    std::fclose(captured);
    SetTrace(devNull_);
    layers_[0].layer = &display_->coastLayer;
    layers_[0].colour = CoastColour;
    layers_[1].layer = &display_->riverLayer;
    layers_[1].colour = RiverColour;
    for (LayerWork& work : layers_) {
      PrepareRebuild(work);
      CollectDrawnEdges(work);
    }
    offsets_.resize(2 * points_.size());
    PreparePacked();
    Check();
  }
  ~Place() {
    SetTrace(stdout);
    std::fclose(devNull_);
    std::free(block_);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  std::size_t traceBytes() const { return trace_.size(); }
  const std::string& trace() const { return trace_; }
  std::uint32_t boxesTested() const { return boxesTested_; }
  std::uint32_t linesEntered() const { return linesEntered_; }
  std::size_t pixels() const { return pixels_; }
  std::size_t drawnEdges() const {
    std::size_t n = 0;
    for (const LayerWork& work : layers_) {
      n += work.firstPoints.size() + work.insideEdges.size() + work.otherEdges.size();
    }
    return n;
  }

  // The block the rebuild limit writes its trace in, at most
  // kLargestLimitBlock.
  void SetLimitBlockBytes(std::size_t bytes) { limitBlockBytes_ = std::min(bytes, kLargestLimitBlock); }
  std::size_t limitBlockBytes() const { return limitBlockBytes_; }

  // Where the trace goes: /dev/null, or the stream given (not owned).
  void SetSink(std::FILE* sink) {
    sink_ = sink != nullptr ? sink : devNull_;
    SetTrace(sink_);
  }

  void SetTrace(std::FILE* output) {
    display_->coastLayer.SetTraceOutput(output);
    display_->riverLayer.SetTraceOutput(output);
  }

  void RebuildFrame() {
    StartRebuild(*display_);
    DrawMapFrame(*display_, canvas_.canvas());
    Host().calls().Clear();
  }

  void SteadyFrame() {
    DrawMapFrame(*display_, canvas_.canvas());
    Host().calls().Clear();
  }

  void RebuildLimit() {
    EnterLines<false>();
    const char* bytes = trace_.data();
    for (std::size_t at = 0; at < trace_.size(); at += limitBlockBytes_) {
      const std::size_t length = std::min(limitBlockBytes_, trace_.size() - at);
      std::memcpy(block_, bytes + at, length);
      std::fwrite(block_, 1, length, sink_);
    }
    SteadyLimit();
  }

  void SteadyLimit() {
    if (packed_) {
      ProjectPacked();
      DrawEdges(packedOffsets_.data());
    } else {
      Project();
      DrawEdges(offsets_.data());
    }
  }

 private:
  // The edges of every layer, from the points' offsets (x, y) in `offsets`.
  template <typename Offset>
  void DrawEdges(const Offset* offsets) {
    const LinePainter painter(*canvas_.canvas());
    const auto column = [offsets](std::uint32_t k) { return map_frame::kCentre + offsets[2 * k]; };
    const auto row = [offsets](std::uint32_t k) { return map_frame::kCentre - offsets[2 * k + 1]; };
    for (const LayerWork& work : layers_) {
      for (const std::uint32_t k : work.firstPoints) {
        painter.PointInside(column(k), row(k), work.colour);
      }
      for (const DrawnEdge& e : work.insideEdges) {
        painter.LineBetweenInsidePoints(column(e.from), row(e.from), column(e.to), row(e.to), work.colour);
      }
      for (const DrawnEdge& e : work.otherEdges) {
        painter.Line(column(e.from), row(e.from), column(e.to), row(e.to), work.colour);
      }
    }
  }

  GeoBox CurrentViewBox() const {
    const auto& box = display_->state.viewBox;
    return GeoBox{box.lowCorner.longitude, box.lowCorner.latitude, box.highCorner.longitude, box.highCorner.latitude};
  }

  void CompleteRebuild() {
    do {
      DrawMapFrame(*display_, canvas_.canvas());
    } while (Rebuilding(*display_));
    Host().calls().Clear();
  }

  bool Steps(const LayerWork& work) const { return work.layer != &display_->riverLayer || work.layer->loaded; }

  // The boxes of the layer's runs and polylines, and its visible lines as
  // the frame's rebuild left them.
  void PrepareRebuild(LayerWork& work) {
    const LineLayer& layer = *work.layer;
    if (layer.chunkCount != 1) {
      std::fprintf(stderr, "frame_limits: the data must be in one chunk\n");
      std::exit(2);
    }
    for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
      const LineSegment& s = layer.segments[k];
      work.boxes.push_back(GeoBox{s.minX, s.minY, s.maxX, s.maxY});
    }
    for (std::uint32_t first = 0; first < layer.segmentCount; first += kRun) {
      GeoBox run;
      for (std::uint32_t k = first; k < std::min(first + kRun, layer.segmentCount); ++k) {
        const GeoBox& b = work.boxes[k];
        run.xmin = b.xmin < run.xmin ? b.xmin : run.xmin;
        run.ymin = b.ymin < run.ymin ? b.ymin : run.ymin;
        run.xmax = b.xmax > run.xmax ? b.xmax : run.xmax;
        run.ymax = b.ymax > run.ymax ? b.ymax : run.ymax;
      }
      work.runBoxes.push_back(run);
    }
    std::unordered_set<const GeoPoint*> lineSetPoints;
    for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
      lineSetPoints.insert(layer.segments[k].points);
    }
    const auto copiedWhole = [&lineSetPoints](const GeoPoint* points) {
      return points != nullptr && lineSetPoints.count(points) != 0;
    };
    std::size_t copied = 0;
    for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
      const VisibleLine& line = layer.visible.lines[k];
      if (!copiedWhole(line.points)) {
        copied += static_cast<std::size_t>(line.pointCount);
      }
    }
    work.clippedFinal.reserve(copied);
    work.copies.resize(copied);
    for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
      const VisibleLine& line = layer.visible.lines[k];
      if (copiedWhole(line.points)) {
        work.prepared.push_back(PreparedEntry{line, nullptr});
        continue;
      }
      const std::size_t at = work.clippedFinal.size();
      work.clippedFinal.insert(work.clippedFinal.end(), line.points, line.points + line.pointCount);
      work.prepared.push_back(
          PreparedEntry{VisibleLine{line.pointCount, work.copies.data() + at}, work.clippedFinal.data() + at});
    }
    work.entries.resize(work.prepared.size());
  }

  // The rebuild's scan as the frame makes it, on the limit's arrays: a
  // run's box, then, where the view meets it, the box of each of its
  // polylines; each polyline met enters its visible line.
  template <bool kCount>
  void EnterLines() {
    const GeoBox view = CurrentViewBox();
    std::uint32_t tested = 0;
    std::uint32_t entered = 0;
    for (LayerWork& work : layers_) {
      if (!Steps(work)) {
        continue;
      }
      const GeoBox* boxes = work.boxes.data();
      const auto count = static_cast<std::uint32_t>(work.boxes.size());
      const PreparedEntry* prepared = work.prepared.data();
      VisibleLine* entry = work.entries.data();
      VisibleLine* const full = entry + work.entries.size();
      for (std::uint32_t run = 0; run < work.runBoxes.size(); ++run) {
        if constexpr (kCount) {
          ++tested;
        }
        if (!Meets(view, work.runBoxes[run])) {
          continue;
        }
        const std::uint32_t end = std::min(run * kRun + kRun, count);
        for (std::uint32_t k = run * kRun; k < end; ++k) {
          if constexpr (kCount) {
            ++tested;
          }
          if (!Meets(view, boxes[k])) {
            continue;
          }
          if constexpr (kCount) {
            if (entry == full) {
              Fail("more lines met than the frame entered");
            }
          }
          if (prepared->copiedFrom != nullptr) {
            std::memcpy(prepared->line.points, prepared->copiedFrom,
                        static_cast<std::size_t>(prepared->line.pointCount) * sizeof(GeoPoint));
          }
          *entry++ = prepared->line;
          ++prepared;
          if constexpr (kCount) {
            ++entered;
          }
        }
      }
    }
    if constexpr (kCount) {
      boxesTested_ = tested;
      linesEntered_ = entered;
    }
  }

  // Every point of the layer's visible lines, and the edges the frame
  // draws between them: of a line without gap markers its first point,
  // then each edge that ends on another pixel than the last one drawn; of
  // any other line each edge between two points that are not gap markers,
  // less each one that ends on the pixel the edge before it ended on.
  void CollectDrawnEdges(LayerWork& work) {
    const LineLayer& layer = *work.layer;
    const MapState& state = display_->state;
    const Canvas& canvas = *canvas_.canvas();
    const auto inside = [&](std::int32_t x, std::int32_t y) {
      return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
    };
    const auto add = [&](std::uint32_t from, std::uint32_t to) {
      const GeoPoint& p = points_[from];
      const GeoPoint& q = points_[to];
      const bool both = inside(ProjectX(p, state), ProjectY(p, state)) && inside(ProjectX(q, state), ProjectY(q, state));
      if (both && from == to) {
        work.firstPoints.push_back(from);
      } else {
        (both ? work.insideEdges : work.otherEdges).push_back(DrawnEdge{from, to});
      }
    };
    if (!Steps(work)) {
      return;
    }
    for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
      const VisibleLine& line = layer.visible.lines[k];
      if (line.points == nullptr || line.pointCount < 2) {
        continue;
      }
      const auto first = static_cast<std::uint32_t>(points_.size());
      points_.insert(points_.end(), line.points, line.points + line.pointCount);
      if (layer.VisibleLineIsPlain(k)) {
        add(first, first);
        std::uint32_t last = first;
        for (std::int32_t j = 1; j < line.pointCount; ++j) {
          const GeoPoint& p = line.points[last - first];
          const GeoPoint& q = line.points[j];
          if (ProjectX(p, state) != ProjectX(q, state) || ProjectY(p, state) != ProjectY(q, state)) {
            add(last, first + static_cast<std::uint32_t>(j));
            last = first + static_cast<std::uint32_t>(j);
          }
        }
        continue;
      }
      bool endDrawn = false;
      for (std::int32_t j = 0; j + 1 < line.pointCount; ++j) {
        const GeoPoint& p = line.points[j];
        const GeoPoint& q = line.points[j + 1];
        const bool drawn = !IsGapMarker(p) && !IsGapMarker(q);
        if (drawn && !(endDrawn && ProjectX(q, state) == ProjectX(p, state) && ProjectY(q, state) == ProjectY(p, state))) {
          add(first + static_cast<std::uint32_t>(j), first + static_cast<std::uint32_t>(j) + 1);
        }
        endDrawn = drawn;
      }
    }
  }

  // Each point's two truncated scaled offsets, two lanes at once, by the
  // frame's own arithmetic (packed_offsets.h).
  void Project() {
    const PlainOffsets offsets(display_->state);
    const GeoPoint* p = points_.data();
    const GeoPoint* const end = p + points_.size();
    auto* out = reinterpret_cast<__m128i*>(offsets_.data());
    for (; p != end; ++p) {
      _mm_storel_epi64(out, offsets.Of(p));
      out = reinterpret_cast<__m128i*>(reinterpret_cast<char*>(out) + 8);
    }
  }

  // Whether every point of an edge drawn lies inside a canvas that
  // PackedOffsets fits, as the frame's points do where it packs them (a
  // gap marker may lie anywhere, as no edge drawn ends on one); then the
  // points, in quads, the last one filled up with the last point.
  void PreparePacked() {
    packed_ = PackedOffsets::Fits(*canvas_.canvas()) && !points_.empty() &&
              std::all_of(std::begin(layers_), std::end(layers_),
                          [](const LayerWork& work) { return work.otherEdges.empty(); });
    if (packed_) {
      quadPoints_ = points_;
      quadPoints_.resize((points_.size() + 3) / 4 * 4, points_.back());
      packedOffsets_.resize(2 * quadPoints_.size());
    }
  }

  // Project for points that all lie inside the canvas, four at a time, by
  // the frame's packing.
  void ProjectPacked() {
    const PlainOffsets offsets(display_->state);
    const GeoPoint* p = quadPoints_.data();
    const GeoPoint* const end = p + quadPoints_.size();
    auto* out = reinterpret_cast<__m128i*>(packedOffsets_.data());
    for (; p != end; p += 4, ++out) {
      _mm_storeu_si128(out, PackedOffsets::Of(offsets, p, p + 1, p + 2, p + 3));
    }
  }

  // The limits against the frame: lines entered, trace bytes, pixels.
  void Check() {
    EnterLines<true>();
    std::uint32_t frameLines = 0;
    for (const LayerWork& work : layers_) {
      if (!Steps(work)) {
        continue;
      }
      const VisibleSet& visible = work.layer->visible;
      frameLines += static_cast<std::uint32_t>(visible.lineCount);
      for (std::int32_t k = 0; k < visible.lineCount; ++k) {
        const VisibleLine& a = visible.lines[k];
        const VisibleLine& b = work.entries[static_cast<std::size_t>(k)];
        if (a.pointCount != b.pointCount ||
            (a.pointCount > 0 &&
             std::memcmp(a.points, b.points, static_cast<std::size_t>(a.pointCount) * sizeof(GeoPoint)) != 0)) {
          Fail("a visible line");
        }
      }
    }
    if (frameLines != linesEntered_) {
      Fail("the count of lines entered");
    }
    std::FILE* captured = std::tmpfile();
    SetSink(captured);
    RebuildLimit();
    std::fflush(captured);
    const long written = std::ftell(captured);
    std::vector<char> bytes(static_cast<std::size_t>(written));
    std::rewind(captured);
    if (std::fread(bytes.data(), 1, bytes.size(), captured) != bytes.size() ||
        !std::equal(bytes.begin(), bytes.end(), trace_.begin(), trace_.end())) {
      Fail("the trace bytes");
    }
    std::fclose(captured);
    SetSink(nullptr);
    // The pixels of the layers alone, the frame's and the limit's.
    tolvern_host::HostCanvas frame;
    frame.Fill(0);
    for (const LayerWork& work : layers_) {
      if (Steps(work)) {
        DrawLayer(*frame.canvas(), *work.layer, display_->state, work.colour);
      }
    }
    canvas_.Fill(0);
    SteadyLimit();
    for (std::int32_t y = 0; y < frame.height(); ++y) {
      for (std::int32_t x = 0; x < frame.width(); ++x) {
        if (frame.pixel(x, y) != canvas_.pixel(x, y)) {
          Fail("the pixels");
        }
        pixels_ += frame.pixel(x, y) != 0 ? std::size_t{1} : std::size_t{0};
      }
    }
  }

  std::unique_ptr<MapDisplay> display_;
  std::FILE* devNull_;
  std::FILE* sink_;
  char* block_;
  std::size_t limitBlockBytes_ = kBlockBytes;
  tolvern_host::HostCanvas canvas_;
  std::string trace_;
  LayerWork layers_[2];
  std::vector<GeoPoint> points_;
  std::vector<std::int32_t> offsets_;
  bool packed_ = false;
  std::vector<GeoPoint> quadPoints_;
  std::vector<std::int16_t> packedOffsets_;
  std::uint32_t boxesTested_ = 0;
  std::uint32_t linesEntered_ = 0;
  std::size_t pixels_ = 0;
};

const char* const kKinds[] = {"rebuild", "rebuild-limit", "steady", "steady-limit"};

void RunCase(Place& place, const std::string& kind) {
  if (kind == kKinds[0]) {
    place.RebuildFrame();
  } else if (kind == kKinds[1]) {
    place.RebuildLimit();
  } else if (kind == kKinds[2]) {
    place.SteadyFrame();
  } else {
    place.SteadyLimit();
  }
}

// With the trace into a drained pipe, a case ends when the reader has
// taken its trace: each writes one rebuild's trace, or none.
struct PipeSink {
  tolvern_bench::DrainedClipTrace* pipe = nullptr;
  std::size_t written = 0;
};

double Seconds(Place& place, const std::string& kind, PipeSink& sink) {
  const Clock::time_point start = Clock::now();
  RunCase(place, kind);
  if (sink.pipe != nullptr) {
    sink.written += kind == kKinds[0] || kind == kKinds[1] ? place.traceBytes() : 0;
    sink.pipe->WaitUntilRead(sink.written);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// One case as it is timed: a kind of kKinds, and for the rebuild limit the
// block it writes its trace in.
struct TimedCase {
  std::size_t kind;
  std::size_t limitBlock;
};

// The median and the slowest of a case's runs, in milliseconds.
struct CaseTime {
  double median = 0.0;
  double slowest = 0.0;
};

// Each of `cases` run REPEAT times, all of them in turn in every round, so
// that a change of the machine's pace in the run touches them all alike.
std::vector<CaseTime> TimeInTurn(Place& place, int repeat, const std::vector<TimedCase>& cases, PipeSink& sink) {
  std::vector<std::vector<double>> seconds(cases.size());
  for (int r = 0; r < repeat; ++r) {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      place.SetLimitBlockBytes(cases[c].limitBlock);
      seconds[c].push_back(Seconds(place, kKinds[cases[c].kind], sink));
    }
  }
  std::vector<CaseTime> times;
  for (const auto& s : seconds) {
    times.push_back(CaseTime{Median(s) * 1e3, *std::max_element(s.begin(), s.end()) * 1e3});
  }
  return times;
}

// The frame's and the limit's times into one sink: the frame, then the limit
// in every block of kLimitBlockSizes, in turn; the limit is the block whose
// median is least. Prints every block's median, with `sinkName` in the key.
struct FrameAndLimit {
  CaseTime frame;
  CaseTime limit;
  std::size_t limitBlock = 0;
  std::vector<CaseTime> others;  // the cases of `also`, in order
};

FrameAndLimit TimeFrameBesideLimit(Place& place, int repeat, PipeSink& sink, const char* sinkName,
                                   const std::vector<std::size_t>& also = {}) {
  std::vector<TimedCase> cases{{0, kBlockBytes}};
  for (const std::size_t block : kLimitBlockSizes) {
    cases.push_back({1, block});
  }
  for (const std::size_t kind : also) {
    cases.push_back({kind, kBlockBytes});
  }
  const std::vector<CaseTime> times = TimeInTurn(place, repeat, cases, sink);
  FrameAndLimit result;
  result.frame = times[0];
  std::size_t fastest = 1;
  for (std::size_t c = 1; c <= std::size(kLimitBlockSizes); ++c) {
    std::printf("rebuild_%slimit_%zuk_ms=%.3f\n", sinkName, cases[c].limitBlock >> 10, times[c].median);
    fastest = times[c].median < times[fastest].median ? c : fastest;
  }
  result.limit = times[fastest];
  result.limitBlock = cases[fastest].limitBlock;
  result.others.assign(times.begin() + 1 + static_cast<std::ptrdiff_t>(std::size(kLimitBlockSizes)), times.end());
  place.SetLimitBlockBytes(kBlockBytes);
  return result;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s probe rebuild|rebuild-limit|steady|steady-limit DATA LAT LON\n"
               "       %s times DATA LAT LON REPEAT\n"
               "       %s pipe DATA LAT LON REPEAT writers-cpu|awake-other-cpu|anywhere\n"
               "       %s trace DATA LAT LON\n",
               program, program, program, program);
  return 2;
}

void PrintWork(const Place& place) {
  std::printf("boxes_tested=%u\nlines_entered=%u\ntrace_bytes=%zu\ndrawn_edges=%zu\npixels=%zu\n",
              place.boxesTested(), place.linesEntered(), place.traceBytes(), place.drawnEdges(), place.pixels());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "probe" && argc == 6) {
    const std::string kind = argv[2];
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
      return Usage(argv[0]);
    }
    auto place = std::make_unique<Place>(argv[3], std::atof(argv[4]), std::atof(argv[5]));
    RunCase(*place, kind);  // warm, as every frame of a flight but the first is
    CALLGRIND_START_INSTRUMENTATION;
    RunCase(*place, kind);
    CALLGRIND_STOP_INSTRUMENTATION;
    PrintWork(*place);
    return 0;
  }
  if (mode == "trace" && argc == 5) {
    auto place = std::make_unique<Place>(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    std::fwrite(place->trace().data(), 1, place->trace().size(), stdout);
    return 0;
  }
  tolvern_bench::ReaderPlacement placement{};
  if (mode == "pipe" && argc == 7 && tolvern_bench::ParsePlacement(argv[6], placement)) {
    auto place = std::make_unique<Place>(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    const int repeat = std::max(1, std::atoi(argv[5]));
    FrameAndLimit pipe;
    {
      const tolvern_bench::PlacedClipTrace placed(placement);
      place->SetSink(placed.file());
      // The place's drained pipe is the placed one's: each case waits until
      // its reader has taken the case's trace.
      PipeSink sink{&placed.drained(), 0};
      pipe = TimeFrameBesideLimit(*place, repeat, sink, "pipe_");
      place->SetSink(nullptr);
    }
    std::printf("reader=%s\nrebuild_pipe_ms=%.3f\nrebuild_pipe_limit_ms=%.3f\nrebuild_pipe_ratio=%.2f\n",
                tolvern_bench::PlacementName(placement), pipe.frame.median, pipe.limit.median,
                pipe.frame.median / pipe.limit.median);
    std::printf("rebuild_pipe_slowest_ms=%.3f\nrebuild_pipe_limit_slowest_ms=%.3f\nrebuild_pipe_limit_block_kib=%zu\n",
                pipe.frame.slowest, pipe.limit.slowest, pipe.limitBlock >> 10);
    return 0;
  }
  if (mode == "times" && argc == 6) {
    auto place = std::make_unique<Place>(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    const int repeat = std::max(1, std::atoi(argv[5]));
    PrintWork(*place);
    PipeSink noPipe;
    const FrameAndLimit devNull = TimeFrameBesideLimit(*place, repeat, noPipe, "", {2, 3});
    FrameAndLimit pipe;
    {
      // The sink is pointed at the layers below, by the place itself. The
      // reader takes a pipe's bytes at its own pace, so the block fastest
      // into the pipe is not the one fastest to /dev/null.
      tolvern_bench::DrainedClipTrace drained({});
      place->SetSink(drained.file());
      PipeSink sink{&drained, 0};
      pipe = TimeFrameBesideLimit(*place, repeat, sink, "pipe_");
      place->SetSink(nullptr);
    }
    std::printf("rebuild_ms=%.3f\nrebuild_limit_ms=%.3f\nrebuild_ratio=%.2f\nrebuild_limit_block_kib=%zu\n",
                devNull.frame.median, devNull.limit.median, devNull.frame.median / devNull.limit.median,
                devNull.limitBlock >> 10);
    std::printf("rebuild_pipe_ms=%.3f\nrebuild_pipe_limit_ms=%.3f\nrebuild_pipe_ratio=%.2f\n", pipe.frame.median,
                pipe.limit.median, pipe.frame.median / pipe.limit.median);
    std::printf("rebuild_pipe_slowest_ms=%.3f\nrebuild_pipe_limit_slowest_ms=%.3f\nrebuild_pipe_limit_block_kib=%zu\n",
                pipe.frame.slowest, pipe.limit.slowest, pipe.limitBlock >> 10);
    const CaseTime& steady = devNull.others[0];
    const CaseTime& steadyLimit = devNull.others[1];
    std::printf("steady_ms=%.3f\nsteady_limit_ms=%.3f\nsteady_ratio=%.2f\n", steady.median, steadyLimit.median,
                steady.median / steadyLimit.median);
    return 0;
  }
  return Usage(argv[0]);
}
