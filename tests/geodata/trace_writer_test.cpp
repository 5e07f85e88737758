// Trace lines gathered by a writer reach its stream as the bytes printf
// gives them, in order; a writer writes everything it gathered when flushed
// or destroyed, keeps the stream it was made with, and a stream that cannot
// be written loses only lines. Lines from packed texts read the same as
// lines from doubles.
#include "geodata/trace/trace_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "clip_trace_text.h"
#include "geodata/rebuild/segment_clip.h"
#include "geodata/trace/packed_fixed2.h"

using tolvern_test::FormatClipTrace;

namespace {

struct TraceValues {
  GeoPoint p0;
  GeoPoint p1;
  double m;
};

std::vector<TraceValues> SampleValues(std::size_t count) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> degrees(-190.0, 190.0);
  std::vector<TraceValues> values(count);
  for (TraceValues& v : values) {
    v = {{degrees(random), degrees(random)}, {degrees(random), degrees(random)}, degrees(random) * 1e3};
  }
  return values;
}

// A temporary stream for a writer's trace.
class CapturedTrace {
 public:
  CapturedTrace() : file_(std::tmpfile()) {}
  ~CapturedTrace() { std::fclose(file_); }
  CapturedTrace(const CapturedTrace&) = delete;
  CapturedTrace& operator=(const CapturedTrace&) = delete;

  std::FILE* file() const { return file_; }

  // What the stream has received so far.
  std::string Received() {
    std::fflush(file_);
    const long size = std::ftell(file_);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::rewind(file_);
    const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
    text.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* file_;
};

std::string PrintfLines(const std::vector<TraceValues>& values) {
  std::string text;
  for (const TraceValues& v : values) {
    char line[2048];
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f m=%.2f\n", v.p0.x, v.p1.x, v.p0.y, v.p1.y, v.m);
    text += line;
  }
  return text;
}

TEST(ClipTraceWriter, WritesEveryLineInOrderByTheTimeItIsDestroyed) {
  // Enough lines for several blocks, and a few more.
  for (const std::size_t count : {std::size_t{1}, std::size_t{2000}, std::size_t{9001}}) {
    const std::vector<TraceValues> values = SampleValues(count);
    CapturedTrace trace;
    {
      ClipTraceWriter writer(trace.file());
      for (const TraceValues& v : values) {
        writer.Line(v.p0, v.p1, v.m);
      }
      const std::string early = trace.Received();
      EXPECT_EQ(early, PrintfLines(values).substr(0, early.size())) << "blocks are whole prefixes";
      if (count == 1) {
        EXPECT_EQ(early, "") << "one line waits for the writer to flush";
      }
    }
    EXPECT_EQ(trace.Received(), PrintfLines(values)) << count << " lines";
  }
}

TEST(ClipTraceWriter, FlushWritesWhatWasGathered) {
  const std::vector<TraceValues> values = SampleValues(3);
  CapturedTrace trace;
  ClipTraceWriter writer(trace.file());
  writer.Line(values[0].p0, values[0].p1, values[0].m);
  writer.Flush();
  EXPECT_EQ(trace.Received(), PrintfLines({values[0]}));
  writer.Flush();
  EXPECT_EQ(trace.Received(), PrintfLines({values[0]})) << "nothing is written twice";
  writer.Line(values[1].p0, values[1].p1, values[1].m);
  writer.Line(values[2].p0, values[2].p1, values[2].m);
  writer.Flush();
  EXPECT_EQ(trace.Received(), PrintfLines(values));
}

TEST(ClipTraceWriter, ANewStreamTakesOnlyTheLinesAfterTheChange) {
  const std::vector<TraceValues> values = SampleValues(3);
  CapturedTrace first;
  CapturedTrace second;
  {
    ClipTraceWriter writer(first.file());
    writer.Line(values[0].p0, values[0].p1, values[0].m);
    writer.Line(values[1].p0, values[1].p1, values[1].m);
    writer.SetStream(second.file());
    EXPECT_EQ(writer.stream(), second.file());
    EXPECT_EQ(first.Received(), PrintfLines({values[0], values[1]})) << "gathered lines go to the old stream";
    writer.Line(values[2].p0, values[2].p1, values[2].m);
  }
  EXPECT_EQ(first.Received(), PrintfLines({values[0], values[1]}));
  EXPECT_EQ(second.Received(), PrintfLines({values[2]}));
}

TEST(ClipTraceWriter, AStreamThatCannotBeWrittenLosesOnlyTheLines) {
  // A stream over a closed descriptor, as a host with standard output
  // closed has: every write fails, and the trace goes on.
  std::FILE* broken = std::fopen("/dev/null", "w");
  ASSERT_NE(broken, nullptr);
  ASSERT_EQ(close(fileno(broken)), 0);
  const std::vector<TraceValues> values = SampleValues(3000);
  {
    ClipTraceWriter writer(broken);
    for (const TraceValues& v : values) {
      writer.Line(v.p0, v.p1, v.m);
    }
  }
  EXPECT_NE(std::ferror(broken), 0);
  std::fclose(broken);
}

TEST(ClipTraceWriter, FormatClipTraceGivesTheLineWrittenAtOnce) {
  for (const TraceValues& v : SampleValues(500)) {
    char line[kClipTraceMaxChars];
    const std::size_t length = FormatClipTrace(v.p0, v.p1, v.m, line);
    ASSERT_EQ(std::string(line, length), PrintfLines({v}));
  }
}

// Lines from packed texts, with the slope packed or worked out from the
// points (as for steep edges), mixed with lines from doubles that start where they ended,
// across several blocks.
TEST(ClipTraceWriter, PackedLinesReadAsPrintfGivesThem) {
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> degrees(-179.99, 179.99);
  std::vector<TraceValues> values;
  std::vector<bool> packed;
  std::vector<GeoPoint> edges;
  GeoPoint from{degrees(random), degrees(random) / 2.0};
  for (int k = 0; k < 6000; ++k) {
    GeoPoint to{from.x + degrees(random) / 1000.0, from.y + degrees(random) / 1000.0};
    if (k % 17 == 0) {
      to.x = from.x + (k % 34 == 0 ? 0.0 : 1e-9);  // vertical, and steep beyond every packed slope
    }
    const double m = FirstPassSlope(from, to);
    const PackedPoint a{PackFixed2(from.x), PackFixed2(from.y)};
    const PackedPoint b{PackFixed2(to.x), PackFixed2(to.y)};
    const bool usable = a.x != kNotPacked && a.y != kNotPacked && b.x != kNotPacked && b.y != kNotPacked;
    values.push_back({from, to, m});
    edges.push_back(from);
    edges.push_back(to);
    packed.push_back(usable && k % 7 != 3);
    from = k % 11 == 0 ? GeoPoint{degrees(random), degrees(random) / 2.0} : to;
  }
  CapturedTrace trace;
  {
    ClipTraceWriter writer(trace.file());
    for (std::size_t k = 0; k < values.size(); ++k) {
      const TraceValues& v = values[k];
      if (packed[k]) {
        // Every fifth slope as if it had no packed text.
        writer.PackedLine({PackFixed2(v.p0.x), PackFixed2(v.p0.y)}, {PackFixed2(v.p1.x), PackFixed2(v.p1.y)},
                          k % 5 == 0 ? kNotPacked : PackFixed2(v.m), &edges[2 * k]);
      } else {
        writer.Line(v.p0, v.p1, v.m);
      }
    }
  }
  EXPECT_EQ(trace.Received(), PrintfLines(values));
}

// A polyline's edges: each line starts at the point the last one ended at,
// whose text the writer copies instead of formatting it again. Values of
// every length (long ones are not kept), the same point twice, lines from
// the clipper's general path between them (a segment that crosses the
// box), lines that start elsewhere (another polyline's first edge) and
// enough lines to cross block boundaries.
TEST(ClipTraceWriter, LinesThatStartWhereTheLastEndedReadAsPrintfGivesThem) {
  std::mt19937_64 random(53);
  std::uniform_real_distribution<double> degrees(-190.0, 190.0);
  std::vector<GeoPoint> walk;
  for (int k = 0; k < 12000; ++k) {
    GeoPoint point{degrees(random), degrees(random)};
    switch (k % 7) {
      case 0:
        point.x = 1e15 * point.x;
        break;  // a text longer than any kept
      case 1:
        point.y = -0.0;
        break;
      case 2:
        if (!walk.empty()) point = walk.back();
        break;
      default:
        break;
    }
    walk.push_back(point);
  }
  std::vector<TraceValues> values;
  for (std::size_t k = 0; k + 1 < walk.size(); ++k) {
    values.push_back({walk[k], walk[k + 1], k % 5 == 0 ? 1e300 : degrees(random)});
    if (k % 11 == 7) {
      values.back().p0 = GeoPoint{degrees(random), degrees(random)};  // the first edge of another polyline
    }
  }
  CapturedTrace trace;
  std::string expected;
  {
    ClipTraceWriter writer(trace.file());
    for (std::size_t k = 0; k < values.size(); ++k) {
      const TraceValues& v = values[k];
      if (k % 13 == 4) {
        // The clipper's passes over a segment from inside a box across its
        // right side, into the same writer.
        GeoPoint p0{0.5, 0.5};
        GeoPoint p1{2.0, 0.75};
        ClipSegmentWithCodes(p0, p1, 0, kOutRight, 0.0, 0.0, 1.0, 1.0, writer);
        expected += "2.00 0.50 0.75 0.50 m=0.17\n1.00 0.50 0.58 0.50 m=0.17\n";
      }
      writer.Line(v.p0, v.p1, v.m);
      expected += PrintfLines({v});
    }
  }
  EXPECT_EQ(trace.Received(), expected);
}

}  // namespace

namespace {

// Whole polylines written by PackedLines, each long enough to cross the
// block's flush at least once, and lines before each that move where in
// it the flush falls; the stream must read as printf gives every edge.
TEST(ClipTraceWriter, PackedLinesAcrossTheBlocksFlushReadAsPrintfGivesThem) {
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> step(-0.05, 0.05);
  std::vector<TraceValues> expected;
  CapturedTrace trace;
  {
    ClipTraceWriter writer(trace.file());
    for (int polyline = 0; polyline < 12; ++polyline) {
      for (int k = 0; k < polyline * 37; ++k) {
        const TraceValues v{{10.0 + k, -20.0}, {10.5 + k, -20.25}, 0.5};
        writer.Line(v.p0, v.p1, v.m);
        expected.push_back(v);
      }
      const std::size_t count = 2500 + static_cast<std::size_t>(polyline) * 331;
      std::vector<GeoPoint> points{{-120.0 + polyline, 40.0}};
      while (points.size() < count) {
        points.push_back({points.back().x + step(random), points.back().y + step(random)});
      }
      std::vector<PackedPoint> texts;
      std::vector<PackedFixed2> slopes;
      for (std::size_t j = 0; j < count; ++j) {
        texts.push_back({PackFixed2(points[j].x), PackFixed2(points[j].y)});
        ASSERT_NE(texts.back().x, kNotPacked);
        ASSERT_NE(texts.back().y, kNotPacked);
        if (j + 1 < count) {
          const double m = FirstPassSlope(points[j], points[j + 1]);
          // Some slopes without a packed text, worked out from the points.
          slopes.push_back(j % 9 == 4 ? kNotPacked : PackFixed2(m));
          expected.push_back({points[j], points[j + 1], m});
        }
      }
      writer.PackedLines(texts.data(), slopes.data(), points.data(), static_cast<std::uint32_t>(count));
    }
  }
  const std::string received = trace.Received();
  ASSERT_GT(received.size(), std::size_t{12} * (64 << 10)) << "the polylines cross the flush many times";
  EXPECT_EQ(received, PrintfLines(expected));
}

}  // namespace
