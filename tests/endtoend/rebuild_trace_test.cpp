// Whole rebuilds of a real coast at a dense place, their trace checked line
// by line against the clipper's rules applied to each edge on its own and
// every line formatted by snprintf: the packed texts of whole copies, the
// values kept from the line before, the block's flushes and the first
// pass written in the copy loop all give what printf gives. The world data
// of the test run (TOLVERN_WORLD_DIR, over Åland) when there is one, else
// the end-to-end tests' own region around the Aegean islands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "geodata/rebuild/line_layer.h"
#include "world_session.h"

namespace endtoend {
namespace {

struct Box {
  double xmin, ymin, xmax, ymax;
};

unsigned Code(GeoPoint p, const Box& b) {
  return (p.x < b.xmin ? 1U : 0U) | (p.x > b.xmax ? 2U : 0U) | (p.y < b.ymin ? 4U : 0U) | (p.y > b.ymax ? 8U : 0U);
}

double Within(double value, double a, double b) {
  const double low = a < b ? a : b;
  const double high = a < b ? b : a;
  return value < low ? low : (value > high ? high : value);
}

void Append(std::string& trace, GeoPoint p0, GeoPoint p1, double m) {
  char line[2048];
  std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f m=%.2f\n", p0.x, p1.x, p0.y, p1.y, m);
  trace += line;
}

// One edge clipped by the rules of the clipper, pass by pass, each pass's
// line appended: the cut brought back within the segment's own span, a
// coordinate that is not a number or pass 32 rejecting.
void ClipEdge(GeoPoint p0, GeoPoint p1, const Box& b, std::string& trace) {
  double m = 0.0;
  for (int pass = 1;; ++pass) {
    unsigned c0 = Code(p0, b);
    unsigned c1 = Code(p1, b);
    bool finished = false;
    if (std::isnan(p0.x) || std::isnan(p0.y) || std::isnan(p1.x) || std::isnan(p1.y)) {
      finished = true;
    } else if ((c0 | c1) == 0 || (c0 & c1) != 0 || pass == 32) {
      finished = true;
    } else if (c0 == 0) {
      std::swap(p0, p1);
      std::swap(c0, c1);
    }
    if (p0.x != p1.x) {
      m = (p1.y - p0.y) / (p1.x - p0.x);
    }
    Append(trace, p0, p1, m);
    if (finished) {
      return;
    }
    if ((c0 & 1U) != 0) {
      p0.y = Within((b.xmin - p0.x) * m + p0.y, p0.y, p1.y);
      p0.x = b.xmin;
    } else if ((c0 & 2U) != 0) {
      p0.y = Within((b.xmax - p0.x) * m + p0.y, p0.y, p1.y);
      p0.x = b.xmax;
    } else if ((c0 & 4U) != 0) {
      if (p0.x != p1.x) p0.x = Within((b.ymin - p0.y) / m + p0.x, p0.x, p1.x);
      p0.y = b.ymin;
    } else {
      if (p0.x != p1.x) p0.x = Within((b.ymax - p0.y) / m + p0.x, p0.x, p1.x);
      p0.y = b.ymax;
    }
  }
}

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.longitude = longitude;
  corner.latitude = latitude;
  return corner;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The trace the layer wrote to `captured` since `from`, which moves past it.
std::string ReadSince(std::FILE* captured, long& from) {
  std::fflush(captured);
  const long to = std::ftell(captured);
  std::string text(static_cast<std::size_t>(to - from), '\0');
  std::fseek(captured, from, SEEK_SET);
  text.resize(std::fread(text.data(), 1, text.size(), captured));
  std::fseek(captured, to, SEEK_SET);
  from = to;
  return text;
}

// Rebuilds one after another over views that stay, move a little as in
// flight, narrow, go far away and come back: the first rebuild and every
// later one, whose polylines copied whole mostly write the texts kept from
// the one before, trace what printf gives.
TEST(RebuildTrace, DenseRebuildsOneAfterAnotherTraceWhatPrintfGivesForEachEdge) {
  std::string coast;
  Box box{};
  std::size_t leastLines = 0;
  const char* world = std::getenv("TOLVERN_WORLD_DIR");
  std::error_code error;
  if (world != nullptr && std::filesystem::is_regular_file(std::string(world) + "/data/world_coast.dat", error)) {
    coast = std::string(world) + "/data/world_coast.dat";
    box = {16.0, 56.2, 24.0, 64.2};  // the widest view over Åland
    leastLines = 20000;
  } else if (WorldDataPresent("aegean")) {
    coast = RegionFolder("aegean") + "/data/world_coast.dat";
    box = {21.0, 33.5, 29.0, 41.5};  // the widest view over the Cyclades
    leastLines = 500;
  } else {
    GTEST_SKIP() << "no world data: set TOLVERN_WORLD_DIR (scripts/test does) or let ctest make the regions";
  }
  SCOPED_TRACE(coast);
  struct View {
    const char* what;
    double dx, dy;  // from the box, degrees
    double narrow;  // taken off each side, degrees
  };
  const View views[] = {
      {"first rebuild after load", 0.0, 0.0, 0.0},
      {"the same view again", 0.0, 0.0, 0.0},
      {"moved a little", 0.05, 0.02, 0.0},
      {"moved further", 0.3, 0.15, 0.0},
      {"narrower", 0.3, 0.15, 2.0},
      {"far away", -9.0, -4.0, 0.0},
      {"back", 0.0, 0.0, 0.0},
      {"back again", 0.0, 0.0, 0.0},
  };
  std::FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  {
    LineLayer layer(coast.c_str(), captured);
    ASSERT_TRUE(layer.loaded);
    long from = 0;
    for (const View& view : views) {
      SCOPED_TRACE(view.what);
      const Box b{box.xmin + view.dx + view.narrow, box.ymin + view.dy + view.narrow, box.xmax + view.dx - view.narrow,
                  box.ymax + view.dy - view.narrow};
      double progress = 0.0;
      for (std::uint32_t step = 0; step < layer.chunkCount; ++step) {
        progress = layer.RebuildStep(Corner(b.xmin, b.ymin), Corner(b.xmax, b.ymax), progress);
      }
      ASSERT_EQ(progress, static_cast<double>(layer.chunkCount));
      // The steps of a rebuild scan every polyline once, in order.
      std::string expected;
      for (std::uint32_t i = 0; i < layer.segmentCount; ++i) {
        const LineSegment& s = layer.segments[i];
        if (!(b.xmin < s.maxX && b.xmax > s.minX && b.ymin < s.maxY && b.ymax > s.minY)) {
          continue;
        }
        for (std::uint32_t j = 0; j + 1 < s.pointCount; ++j) {
          ClipEdge(s.points[j], s.points[j + 1], b, expected);
        }
      }
      const std::string received = ReadSince(captured, from);
      const std::vector<std::string> want = Lines(expected);
      const std::vector<std::string> got = Lines(received);
      if (view.dx == 0.0 && view.narrow == 0.0) {
        ASSERT_GT(want.size(), leastLines) << "a dense place traces many lines";
      }
      std::printf("%s: %zu trace lines compared\n", view.what, want.size());
      for (std::size_t k = 0; k < want.size() && k < got.size(); ++k) {
        ASSERT_EQ(got[k], want[k]) << "trace line " << k + 1 << " of " << want.size();
      }
      ASSERT_EQ(got.size(), want.size());
    }
  }
  std::fclose(captured);
}

}  // namespace
}  // namespace endtoend
