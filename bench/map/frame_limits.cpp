// The rebuild frame and the steady frame of the map at one place, each
// beside a limit program that does only the work no way of making that
// frame can leave out, so that their ratio is measured in one run:
//
//   rebuild limit  the same boxes tested (every polyline of both layers'
//                  chunks, from an array of boxes), the same trace bytes
//                  copied into a 64 KiB block and written to /dev/null a
//                  block at a time, and the steady limit;
//   steady limit   every point of the visible lines projected with a plain
//                  cast into arrays, and the same edges drawn as the frame
//                  draws them (those it does not pass over), each through
//                  the painter's call for ends inside the canvas where both
//                  are.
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
//       instrumentation (valgrind --tool=callgrind --instr-atstart=no).
//   frame_limits times DATA LAT LON REPEAT
//       runs the four cases REPEAT times each, in turn, and prints the
//       fastest time of each and the ratios, as key=value lines.
//
// DATA is a folder with world_coast.dat and rivers.dat; the place is in
// degrees, at the widest range.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "callgrind_marks.h"
#include "canvas/line_painter.h"
#include "display/layer_step.h"
#include "display/map_display.h"
#include "display/map_frame.h"
#include "geodata/trace/trace_writer.h"
#include "host_canvas.h"
#include "link/map_colours.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kWidestRange = 5.0;
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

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

// A point of a visible line and the edges the frame draws between them.
struct DrawnEdge {
  std::uint32_t from;
  std::uint32_t to;
};

// What the limits work on, taken from the frames of the place.
struct LimitWork {
  std::vector<GeoBox> boxes;
  std::string trace;
  std::vector<GeoPoint> points;
  std::vector<DrawnEdge> insideEdges;  // both ends inside the canvas
  std::vector<DrawnEdge> otherEdges;
};

class Place {
 public:
  Place(const std::string& folder, double latitude, double longitude)
      : display_(std::make_unique<MapDisplay>((folder + "/world_coast.dat").c_str(), (folder + "/rivers.dat").c_str())),
        devNull_(std::fopen("/dev/null", "w")) {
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
    work_.trace.resize(static_cast<std::size_t>(std::ftell(captured)));
    std::rewind(captured);
    work_.trace.resize(std::fread(work_.trace.data(), 1, work_.trace.size(), captured));
    std::fclose(captured);
    SetTrace(devNull_);
    for (const LineLayer* layer : {&display_->coastLayer, &display_->riverLayer}) {
      for (std::uint32_t k = 0; k < layer->segmentCount; ++k) {
        const LineSegment& s = layer->segments[k];
        work_.boxes.push_back(GeoBox{s.minX, s.minY, s.maxX, s.maxY});
      }
      CollectDrawnEdges(*layer);
    }
  }
  ~Place() {
    SetTrace(stdout);
    std::fclose(devNull_);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  void SetTrace(std::FILE* output) {
    display_->coastLayer.SetTraceOutput(output);
    display_->riverLayer.SetTraceOutput(output);
  }

  const LimitWork& work() const { return work_; }
  std::int32_t boxesMet() const { return boxesMet_; }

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
    const GeoBox view = CurrentViewBox();
    std::int32_t met = 0;
    for (const GeoBox& b : work_.boxes) {
      met += static_cast<std::int32_t>((view.xmin < b.xmax) & (view.xmax > b.xmin) & (view.ymin < b.ymax) &
                                       (view.ymax > b.ymin));
    }
    boxesMet_ = met;
    const char* bytes = work_.trace.data();
    for (std::size_t at = 0; at < work_.trace.size(); at += kBlockBytes) {
      const std::size_t length = std::min(kBlockBytes, work_.trace.size() - at);
      std::memcpy(block_, bytes + at, length);
      std::fwrite(block_, 1, length, devNull_);
    }
    SteadyLimit();
  }

  void SteadyLimit() {
    const MapState& state = display_->state;
    const double scale = state.scale;
    const double cx = state.centreLongitude;
    const double cy = state.centreLatitude;
    const std::size_t n = work_.points.size();
    for (std::size_t k = 0; k < n; ++k) {
      columns_[k] = map_frame::kCentre + static_cast<std::int32_t>(scale * (work_.points[k].x - cx));
      rows_[k] = map_frame::kCentre - static_cast<std::int32_t>(scale * (work_.points[k].y - cy));
    }
    const LinePainter painter(*canvas_.canvas());
    for (const DrawnEdge& e : work_.insideEdges) {
      painter.LineBetweenInsidePoints(columns_[e.from], rows_[e.from], columns_[e.to], rows_[e.to], CoastColour);
    }
    for (const DrawnEdge& e : work_.otherEdges) {
      painter.Line(columns_[e.from], rows_[e.from], columns_[e.to], rows_[e.to], CoastColour);
    }
  }

 private:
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

  // Every point of the layer's visible lines, and the edges DrawLayer
  // draws between them: those between two points that are not gap
  // markers, less each one that ends on the pixel the edge before it ended
  // on. Every point is projected, as no frame can know which edges to pass
  // over without.
  void CollectDrawnEdges(const LineLayer& layer) {
    const MapState& state = display_->state;
    const Canvas& canvas = *canvas_.canvas();
    const auto inside = [&](std::int32_t x, std::int32_t y) {
      return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
    };
    for (std::int32_t k = 0; k < layer.visible.lineCount; ++k) {
      const VisibleLine& line = layer.visible.lines[k];
      if (line.points == nullptr || line.pointCount < 2) {
        continue;
      }
      const auto first = static_cast<std::uint32_t>(work_.points.size());
      work_.points.insert(work_.points.end(), line.points, line.points + line.pointCount);
      bool endDrawn = false;
      for (std::int32_t j = 0; j + 1 < line.pointCount; ++j) {
        const GeoPoint& p = line.points[j];
        const GeoPoint& q = line.points[j + 1];
        const bool drawn = !IsGapMarker(p) && !IsGapMarker(q);
        if (drawn) {
          const std::int32_t px = ProjectX(p, state), py = ProjectY(p, state);
          const std::int32_t qx = ProjectX(q, state), qy = ProjectY(q, state);
          if (!(endDrawn && qx == px && qy == py)) {
            const DrawnEdge edge{first + static_cast<std::uint32_t>(j), first + static_cast<std::uint32_t>(j) + 1};
            (inside(px, py) && inside(qx, qy) ? work_.insideEdges : work_.otherEdges).push_back(edge);
          }
        }
        endDrawn = drawn;
      }
    }
    columns_.resize(work_.points.size());
    rows_.resize(work_.points.size());
  }

  std::unique_ptr<MapDisplay> display_;
  std::FILE* devNull_;
  tolvern_host::HostCanvas canvas_;
  LimitWork work_;
  std::vector<std::int32_t> columns_;
  std::vector<std::int32_t> rows_;
  std::int32_t boxesMet_ = 0;
  char block_[kBlockBytes];
};

void RunCase(Place& place, const std::string& kind) {
  if (kind == "rebuild") {
    place.RebuildFrame();
  } else if (kind == "rebuild-limit") {
    place.RebuildLimit();
  } else if (kind == "steady") {
    place.SteadyFrame();
  } else {
    place.SteadyLimit();
  }
}

double Seconds(Place& place, const std::string& kind) {
  const Clock::time_point start = Clock::now();
  RunCase(place, kind);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s probe rebuild|rebuild-limit|steady|steady-limit DATA LAT LON\n"
               "       %s times DATA LAT LON REPEAT\n",
               program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "probe" && argc == 6) {
    const std::string kind = argv[2];
    if (kind != "rebuild" && kind != "rebuild-limit" && kind != "steady" && kind != "steady-limit") {
      return Usage(argv[0]);
    }
    auto place = std::make_unique<Place>(argv[3], std::atof(argv[4]), std::atof(argv[5]));
    RunCase(*place, kind);  // warm, as every frame of a flight but the first is
    CALLGRIND_START_INSTRUMENTATION;
    RunCase(*place, kind);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("trace_bytes=%zu\nboxes=%zu\ndrawn_edges=%zu\n", place->work().trace.size(), place->work().boxes.size(),
                place->work().insideEdges.size() + place->work().otherEdges.size());
    return 0;
  }
  if (mode == "times" && argc == 6) {
    auto place = std::make_unique<Place>(argv[2], std::atof(argv[3]), std::atof(argv[4]));
    const int repeat = std::max(1, std::atoi(argv[5]));
    const char* kinds[] = {"rebuild", "rebuild-limit", "steady", "steady-limit"};
    double fastest[4] = {1e30, 1e30, 1e30, 1e30};
    for (int r = 0; r < repeat; ++r) {
      for (int k = 0; k < 4; ++k) {
        fastest[k] = std::min(fastest[k], Seconds(*place, kinds[k]));
      }
    }
    std::printf("rebuild_ms=%.3f\nrebuild_limit_ms=%.3f\nrebuild_ratio=%.2f\n", fastest[0] * 1e3, fastest[1] * 1e3,
                fastest[0] / fastest[1]);
    std::printf("steady_ms=%.3f\nsteady_limit_ms=%.3f\nsteady_ratio=%.2f\n", fastest[2] * 1e3, fastest[3] * 1e3,
                fastest[2] / fastest[3]);
    return 0;
  }
  return Usage(argv[0]);
}
