/*
 * Formats clipper trace lines and writes them to a stream, either one at a time or gathered in a
 * static buffer while a batch is open. A ClipTraceRun borrows that buffer: Retake copies its fill
 * position into out_, lines advance out_, and Release or Flush stores it back in batchUsed. Until
 * then batchUsed is behind, so no second run may write while one holds the batch. The state is
 * plain globals with no locking.
 */
#include "geodata/clip_trace.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "geodata/fixed_format.h"
#include "geodata/segment_clip.h"

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

namespace {

std::FILE* traceOutput = nullptr;

// The batch's lines: a block is written when the next line might not fit.
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;
static_assert(kBatchBytes > 8 * kClipTraceMaxChars);
char batch[kBatchBytes];
std::size_t batchUsed = 0;
int openBatches = 0;

std::FILE* Output() { return traceOutput != nullptr ? traceOutput : stdout; }

void WriteBatch() {
  if (batchUsed > 0) {
    std::fwrite(batch, 1, batchUsed, Output());
    batchUsed = 0;
  }
}

}  // namespace

void ClipTraceRun::Retake() {
  out_ = nullptr;
  x_.kept = false;
  y_.kept = false;
  if (openBatches > 0) {
    out_ = batch + batchUsed;
    // A line starting here or earlier fits whole: 65536 - 1572 = 63964 is the last such offset.
    last_ = batch + (kBatchBytes - kClipTraceMaxChars);
  }
}

void ClipTraceRun::Release() {
  if (out_ != nullptr) {
    batchUsed = static_cast<std::size_t>(out_ - batch);
    out_ = nullptr;
  }
}

void ClipTraceRun::AcceptedPolyline(const GeoPoint* points, PolylineTexts texts, std::uint32_t count) {
  using fixed_format_detail::WritePackedX;
  using fixed_format_detail::WritePackedY;
  // Written as j + 1 < count so that a count of 0 does not wrap; 0 or 1 points write nothing.
  for (std::uint32_t j = 0; j + 1 < count; ++j) {
    if (out_ != nullptr && texts.points != nullptr) {
      const std::uint32_t from = texts.points[j];
      const std::uint32_t to = texts.points[j + 1];
      // The packed path needs the top bit set in both words; otherwise the edge is formatted from
      // its doubles by Line.
      if (((from & to) >> 31) != 0) {
        if (out_ > last_) {
          Flush();
        }
        char* p = WritePackedX(from, out_);
        *p++ = ' ';
        p = WritePackedX(to, p);
        *p++ = ' ';
        p = WritePackedY(from, p);
        *p++ = ' ';
        p = WritePackedY(to, p);
        std::memcpy(p, " m=", 3);
        p += 3;
        const std::uint16_t slope = texts.slopes[j];
        if (slope != fixed_format_detail::kUnpackedSlope) {
          p = fixed_format_detail::WritePackedSlope(slope, p);
        } else {
          p += FormatFixed2(FirstPassSlope(points[j], points[j + 1]), p);
        }
        *p++ = '\n';
        // x_ and y_ keep values from an earlier line; PutKept compares bits before using them, so
        // a following Line is still right.
        out_ = p;
        continue;
      }
    }
    Line(points[j], points[j + 1], FirstPassSlope(points[j], points[j + 1]));
  }
}

void ClipTraceRun::Flush() {
  batchUsed = static_cast<std::size_t>(out_ - batch);
  WriteBatch();
  out_ = batch;
  x_.kept = false;
  y_.kept = false;
}

std::size_t FormatClipTrace(GeoPoint p0, GeoPoint p1, double m, char* out) {
  char* p = out;
  p += FormatFixed2(p0.x, p);
  *p++ = ' ';
  p += FormatFixed2(p1.x, p);
  *p++ = ' ';
  p += FormatFixed2(p0.y, p);
  *p++ = ' ';
  p += FormatFixed2(p1.y, p);
  *p++ = ' ';
  *p++ = 'm';
  *p++ = '=';
  p += FormatFixed2(m, p);
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

void WriteClipTrace(GeoPoint p0, GeoPoint p1, double m) {
  if (openBatches > 0) {
    // Line calls back here only when its out_ is null, which an open batch rules out, so this does
    // not recurse.
    ClipTraceRun run;
    run.Line(p0, p1, m);
    return;
  }
  char line[kClipTraceMaxChars];
  const std::size_t length = FormatClipTrace(p0, p1, m, line);
  std::fwrite(line, 1, length, Output());
}

void SetClipTraceOutput(std::FILE* output) {
  // Must precede the assignment, because Output() picks the stream at the time of writing.
  WriteBatch();
  traceOutput = output;
}

ClipTraceBatch::ClipTraceBatch() { ++openBatches; }

ClipTraceBatch::~ClipTraceBatch() {
  if (--openBatches == 0) {
    WriteBatch();
  }
}
