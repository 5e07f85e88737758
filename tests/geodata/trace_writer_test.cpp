// Trace lines gathered by a writer reach its stream as the bytes printf
// gives them, in order; a writer writes everything it gathered when flushed
// or destroyed, keeps the stream it was made with, and a stream that cannot
// be written loses only lines. Lines from packed texts read the same as
// lines from doubles.
#include "geodata/trace/trace_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

namespace {

std::string PackedText(PackedFixed2 packed) {
  char text[kPackedFixed2StoredBytes];
  return std::string(text, WritePackedFixed2(packed, text));
}

// A polyline for PackedLines, with the lines printf gives its edges.
struct PackedPolyline {
  std::vector<GeoPoint> points;
  std::vector<PackedPoint> texts;
  std::vector<PackedFixed2> slopes;
};

// `count` points from `start`, each `step` from the last, with the slopes
// of the edges listed in `unpacked` given no packed text.
PackedPolyline MakePackedPolyline(GeoPoint start, GeoPoint step, std::size_t count,
                                  const std::vector<std::size_t>& unpacked, std::vector<TraceValues>& expected) {
  PackedPolyline line;
  for (std::size_t j = 0; j < count; ++j) {
    line.points.push_back({start.x + static_cast<double>(j) * step.x, start.y + static_cast<double>(j) * step.y});
  }
  for (std::size_t j = 0; j < count; ++j) {
    line.texts.push_back({PackFixed2(line.points[j].x), PackFixed2(line.points[j].y)});
    EXPECT_TRUE(HasPackedTexts(line.texts.back()));
    PackedFixed2 slope = kNotPacked;
    if (j + 1 < count) {
      const double m = FirstPassSlope(line.points[j], line.points[j + 1]);
      expected.push_back({line.points[j], line.points[j + 1], m});
      slope = PackFixed2(m);
      for (const std::size_t k : unpacked) {
        slope = k == j ? kNotPacked : slope;
      }
    }
    line.slopes.push_back(slope);
  }
  return line;
}

// Polylines whose every text is of the longest packed length (a slope of
// -200 between coordinates from -100 to -256), of every count of points
// up to a few blocks' worth, each after a line from doubles of a length
// that moves where the block's room ends against the polyline's lines;
// slopes without packed texts first, last, in pairs and alone. The room of
// the block is counted for lines at their longest: a count one short runs
// past the block, which the sanitizers' build catches, and any line lost
// or written twice shows in the text.
TEST(ClipTraceWriter, PackedLinesOfTheLongestTextsAtEveryPlaceInTheBlock) {
  std::vector<TraceValues> expected;
  CapturedTrace trace;
  {
    ClipTraceWriter writer(trace.file());
    std::size_t polyline = 0;
    for (std::size_t count = 0; count < 4000; count += count < 60 ? 1 : 397, ++polyline) {
      const TraceValues before{{-1.0 - static_cast<double>(polyline % 43) * 1e-3, 2.0}, {3.0, 4.0}, 1e-2 * 0.5};
      writer.Line(before.p0, before.p1, before.m);
      expected.push_back(before);
      std::vector<std::size_t> unpacked;
      if (polyline % 5 == 1 && count > 1) {
        unpacked = {0, count - 2};
      } else if (polyline % 5 == 3 && count > 4) {
        unpacked = {count / 2, count / 2 + 1, count / 3};
      }
      const PackedPolyline line = MakePackedPolyline({-250.0 + 0.125 * static_cast<double>(polyline % 8), -101.0},
                                                     {1.0 / 8192, -200.0 / 8192}, count, unpacked, expected);
      for (std::size_t j = 0; j + 1 < count; ++j) {
        if (std::find(unpacked.begin(), unpacked.end(), j) == unpacked.end()) {
          ASSERT_EQ(PackedText(line.slopes[j]).size(), kPackedFixed2MaxChars);
        }
      }
      writer.PackedLines(line.texts.data(), line.slopes.data(), line.points.data(), static_cast<std::uint32_t>(count));
    }
  }
  const std::string received = trace.Received();
  ASSERT_GT(received.size(), std::size_t{4} * (64 << 10)) << "the polylines cross the flush several times";
  EXPECT_EQ(received, PrintfLines(expected));
}

// The same polylines into blocks of every size from the smallest, so that
// the room a polyline finds left ends at every place against its lines.
TEST(ClipTraceWriter, PackedLinesOfTheLongestTextsIntoBlocksOfEverySize) {
  for (std::size_t block = ClipTraceWriter::kMinBlockBytes; block < ClipTraceWriter::kMinBlockBytes + 90; ++block) {
    std::vector<TraceValues> expected;
    CapturedTrace trace;
    {
      ClipTraceWriter writer(trace.file(), block);
      for (std::size_t count = 0; count < 40; ++count) {
        const std::vector<std::size_t> unpacked =
            count % 4 == 3 ? std::vector<std::size_t>{count / 2} : std::vector<std::size_t>{};
        const PackedPolyline line =
            MakePackedPolyline({-250.0, -101.0}, {1.0 / 8192, -200.0 / 8192}, count, unpacked, expected);
        writer.PackedLines(line.texts.data(), line.slopes.data(), line.points.data(),
                           static_cast<std::uint32_t>(count));
      }
    }
    ASSERT_EQ(trace.Received(), PrintfLines(expected)) << block;
  }
}

}  // namespace

namespace {

// Bytes given as text, following on from the last ones given or not, of
// every size up to several blocks (those of a block or more written as
// they lie, the others copied), between lines of every kind and flushes,
// with blocks of every size: the stream reads as writing each at once.
// Bytes given are taken by the next line, so the caller may change them
// after it.
TEST(ClipTraceWriter, TextsBetweenLinesReadAsWritingEachAtOnce) {
  std::mt19937_64 random(41);
  std::string source(std::size_t{300} << 10, '\0');
  for (char& c : source) {
    c = static_cast<char>('a' + random() % 26);
  }
  for (const std::size_t block :
       {ClipTraceWriter::kMinBlockBytes, std::size_t{4} << 10, ClipTraceWriter::kBlockBytes}) {
    SCOPED_TRACE(block);
    std::string scratch(64, '\0');
    std::string expected;
    CapturedTrace trace;
    {
      ClipTraceWriter writer(trace.file(), block);
      std::size_t at = 0;
      for (int k = 0; k < 3000; ++k) {
        std::size_t size = static_cast<std::size_t>(random() % 400);
        if (k % 97 == 5) {
          size = std::size_t{100} << 10;
        } else if (k % 89 == 7) {
          size = block - 1 + static_cast<std::size_t>(k % 3);  // just below a block, a block, just above
        }
        if (k % 3 == 0 || at + size > source.size()) {
          at = static_cast<std::size_t>(random() % (source.size() / 2));  // not following on from the last
        }
        writer.Text(source.data() + at, size);
        expected.append(source, at, size);
        at += size;
        switch (k % 11) {
          case 1: {
            const TraceValues v{{1.5, 2.5}, {3.5, 4.5}, 0.25};
            writer.Line(v.p0, v.p1, v.m);
            expected += PrintfLines({v});
            break;
          }
          case 2: {
            const GeoPoint edge[2] = {{1.25, 2.0}, {1.75, 2.5}};
            writer.PackedLine({PackFixed2(1.25), PackFixed2(2.0)}, {PackFixed2(1.75), PackFixed2(2.5)}, kNotPacked,
                              edge);
            expected += "1.25 1.75 2.00 2.50 m=1.00\n";
            break;
          }
          case 3: {
            // Bytes changed once the next line has taken them.
            scratch.assign(64, static_cast<char>('A' + k % 26));
            writer.Text(scratch.data(), scratch.size());
            expected += scratch;
            const TraceValues v{{-1.0, 0.0}, {1.0, 0.5}, 0.25};
            writer.Line(v.p0, v.p1, v.m);
            expected += PrintfLines({v});
            scratch.assign(64, '!');
            break;
          }
          case 4: {
            const GeoPoint points[3] = {{1.0, 2.0}, {1.5, 2.5}, {2.0, 2.0}};
            const PackedPoint texts[3] = {{PackFixed2(1.0), PackFixed2(2.0)},
                                          {PackFixed2(1.5), PackFixed2(2.5)},
                                          {PackFixed2(2.0), PackFixed2(2.0)}};
            const PackedFixed2 slopes[3] = {PackFixed2(1.0), PackFixed2(-1.0), kNotPacked};
            writer.PackedLines(texts, slopes, points, 3);
            expected += "1.00 1.50 2.00 2.50 m=1.00\n1.50 2.00 2.50 2.00 m=-1.00\n";
            break;
          }
          case 5:
            if (k % 4 == 0) {
              writer.Flush();
            }
            break;
          default:
            break;
        }
      }
    }
    const std::string received = trace.Received();
    ASSERT_GT(received.size(), std::size_t{20} * (64 << 10)) << "the texts cross the flush many times";
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_EQ(received, expected);
  }
}

// The lines AssembleWholeLines gives are those PackedLines writes, and it
// stores nothing at or past the end it is given: with room for every line
// counted at its longest it writes them all, with less it gives up.
TEST(ClipTraceWriter, WholeLinesAssembledInPlaceAreThePackedLines) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-200.0, 200.0);
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t count = 2 + static_cast<std::uint32_t>(random() % 40);
    std::vector<GeoPoint> points(count);
    std::vector<PackedPoint> texts(count);
    std::vector<PackedFixed2> slopes(count, kNotPacked);
    for (std::uint32_t j = 0; j < count; ++j) {
      points[j] = {std::round(coordinate(random) * 100.0) / 100.0, std::round(coordinate(random) * 100.0) / 100.0};
      if (random() % 7 == 0 && j > 0) {
        points[j].x = points[j - 1].x;  // vertical: slope 0
      }
      texts[j] = {PackFixed2(points[j].x), PackFixed2(points[j].y)};
    }
    for (std::uint32_t j = 0; j + 1 < count; ++j) {
      slopes[j] = PackFixed2(FirstPassSlope(points[j], points[j + 1]));  // kNotPacked where steep
    }
    std::string want;
    {
      CapturedTrace trace;
      {
        ClipTraceWriter writer(trace.file());
        writer.PackedLines(texts.data(), slopes.data(), points.data(), count);
      }
      want = trace.Received();
    }
    const std::size_t room = (count - 1) * ClipTraceWriter::kPackedLineMaxChars + kClipTraceMaxChars + 8;
    for (const std::size_t given : {room, want.size() - 1 + static_cast<std::size_t>(round % 3)}) {
      std::string block(room + 64, '#');
      char* const end = ClipTraceWriter::AssembleWholeLines(texts.data(), slopes.data(), points.data(), count,
                                                            block.data(), block.data() + given);
      if (given == room) {
        ASSERT_NE(end, nullptr) << round;
      }
      if (end != nullptr) {
        ASSERT_EQ(std::string(block.data(), end), want) << round;
      }
      ASSERT_EQ(block.substr(given), std::string(room + 64 - given, '#')) << "stored past the end, round " << round;
    }
  }
}

}  // namespace
