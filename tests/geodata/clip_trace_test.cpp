// Trace lines written at once and gathered in a batch reach the stream as
// the same bytes in the same order; a batch writes everything it gathered
// when it closes, and a stream that cannot be written loses only lines.
#include "geodata/clip_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geodata/line_layer.h"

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

// A temporary stream that the trace is pointed at while the object lives.
class CapturedTrace {
 public:
  CapturedTrace() : file_(std::tmpfile()) { SetClipTraceOutput(file_); }
  ~CapturedTrace() {
    SetClipTraceOutput(nullptr);
    std::fclose(file_);
  }
  CapturedTrace(const CapturedTrace&) = delete;
  CapturedTrace& operator=(const CapturedTrace&) = delete;

  // What the stream has received so far, without flushing the batch.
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

TEST(ClipTrace, OutsideABatchEachLineIsWrittenAtOnce) {
  const std::vector<TraceValues> values = SampleValues(3);
  CapturedTrace trace;
  WriteClipTrace(values[0].p0, values[0].p1, values[0].m);
  EXPECT_EQ(trace.Received(), PrintfLines({values[0]}));
  WriteClipTrace(values[1].p0, values[1].p1, values[1].m);
  WriteClipTrace(values[2].p0, values[2].p1, values[2].m);
  EXPECT_EQ(trace.Received(), PrintfLines(values));
}

TEST(ClipTrace, ABatchWritesEveryLineInOrderByTheTimeItCloses) {
  // Enough lines for several blocks of the batch, and a few more.
  for (const std::size_t count : {std::size_t{1}, std::size_t{2000}, std::size_t{9001}}) {
    const std::vector<TraceValues> values = SampleValues(count);
    CapturedTrace trace;
    {
      const ClipTraceBatch batch;
      for (const TraceValues& v : values) {
        WriteClipTrace(v.p0, v.p1, v.m);
      }
      const std::string early = trace.Received();
      EXPECT_EQ(early, PrintfLines(values).substr(0, early.size())) << "blocks are whole prefixes";
      if (count == 1) {
        EXPECT_EQ(early, "") << "one line waits for the batch to close";
      }
    }
    EXPECT_EQ(trace.Received(), PrintfLines(values)) << count << " lines";
  }
}

TEST(ClipTrace, NestedBatchesWriteWhenTheOutermostCloses) {
  const std::vector<TraceValues> values = SampleValues(4);
  CapturedTrace trace;
  {
    const ClipTraceBatch outer;
    WriteClipTrace(values[0].p0, values[0].p1, values[0].m);
    {
      const ClipTraceBatch inner;
      WriteClipTrace(values[1].p0, values[1].p1, values[1].m);
    }
    EXPECT_EQ(trace.Received(), "");
    WriteClipTrace(values[2].p0, values[2].p1, values[2].m);
  }
  EXPECT_EQ(trace.Received(), PrintfLines({values[0], values[1], values[2]}));
  WriteClipTrace(values[3].p0, values[3].p1, values[3].m);
  EXPECT_EQ(trace.Received(), PrintfLines(values));
}

TEST(ClipTrace, ChangingTheStreamWritesWhatWasGatheredForTheOldOne) {
  const std::vector<TraceValues> values = SampleValues(2);
  CapturedTrace first;
  {
    const ClipTraceBatch batch;
    WriteClipTrace(values[0].p0, values[0].p1, values[0].m);
    CapturedTrace second;
    WriteClipTrace(values[1].p0, values[1].p1, values[1].m);
    EXPECT_EQ(first.Received(), PrintfLines({values[0]}));
    // second's destructor points the trace back at standard output, and
    // with it the line gathered for second goes to second.
    SetClipTraceOutput(nullptr);
    EXPECT_EQ(second.Received(), PrintfLines({values[1]}));
    SetClipTraceOutput(nullptr);
  }
}

TEST(ClipTrace, AStreamThatCannotBeWrittenLosesOnlyTheLines) {
  // A stream over a closed descriptor, as a host with standard output
  // closed has: every write fails, and the trace goes on.
  std::FILE* broken = std::fopen("/dev/null", "w");
  ASSERT_NE(broken, nullptr);
  ASSERT_EQ(close(fileno(broken)), 0);
  SetClipTraceOutput(broken);
  const std::vector<TraceValues> values = SampleValues(3000);
  {
    const ClipTraceBatch batch;
    for (const TraceValues& v : values) {
      WriteClipTrace(v.p0, v.p1, v.m);
    }
  }
  WriteClipTrace(values[0].p0, values[0].p1, values[0].m);
  SetClipTraceOutput(nullptr);
  EXPECT_NE(std::ferror(broken), 0);
  std::fclose(broken);
}

// A polyline's edges: each line starts at the point the last one ended at,
// whose text a run copies instead of formatting it again. Values of every
// length (long ones are not kept), the same point twice, lines written
// through WriteClipTrace while the run lets go of the batch (the clipper's
// general path), lines that start elsewhere (another polyline's first
// edge) and enough lines to cross block boundaries, after which
// nothing kept may be used.
TEST(ClipTrace, RunLinesThatStartWhereTheLastEndedReadAsPrintfGivesThem) {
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
  for (const bool batched : {true, false}) {
    SCOPED_TRACE(batched ? "in a batch" : "outside a batch");
    CapturedTrace trace;
    {
      std::optional<ClipTraceBatch> batch;
      if (batched) {
        batch.emplace();
      }
      ClipTraceRun run;
      for (std::size_t k = 0; k < values.size(); ++k) {
        const TraceValues& v = values[k];
        if (k % 13 == 4) {
          run.Release();
          WriteClipTrace(v.p0, v.p1, v.m);
          run.Retake();
        } else {
          run.Line(v.p0, v.p1, v.m);
        }
      }
    }
    EXPECT_EQ(trace.Received(), PrintfLines(values));
  }
}

}  // namespace
