#include "geodata/clip_trace.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "geodata/fixed_format.h"

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

namespace {

std::FILE* traceOutput = nullptr;

// The batch's lines: a block is written when the next line might not fit.
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;
static_assert(kBatchBytes > 8 * kClipTraceMaxChars);
char batch[kBatchBytes];
std::size_t batchUsed = 0;
int openBatches = 0;

// The texts of p1.x and p1.y of the batch's last line, where they lie in
// the batch. The next edge of a polyline starts where the last one ended,
// so its p0 is that p1 again, bit for bit, and its text can be copied
// instead of formatted anew. Only texts of up to kReusedChars are kept, and
// a copy moves kReusedChars bytes at once: from a kept text to the place of
// its copy lie at least that many bytes (the rest of the kept text's line,
// the start of the new one), all written, so the bytes read are defined and
// the two ranges never overlap.
constexpr std::size_t kReusedChars = 16;
struct RecentText {
  std::uint64_t bits = 0;
  std::size_t offset = 0;
  std::size_t length = 0;  // 0: nothing kept
};
RecentText recentX;
RecentText recentY;

std::FILE* Output() { return traceOutput != nullptr ? traceOutput : stdout; }

void WriteBatch() {
  if (batchUsed > 0) {
    std::fwrite(batch, 1, batchUsed, Output());
    batchUsed = 0;
  }
  recentX.length = 0;
  recentY.length = 0;
}

// Formats `value` at `out`, or copies the text kept for the same value;
// returns the end of the text.
[[gnu::always_inline]] inline char* PutValue(double value, const RecentText& recent, char* out) {
  if (recent.length != 0 && std::bit_cast<std::uint64_t>(value) == recent.bits) {
    std::memcpy(out, batch + recent.offset, kReusedChars);
    return out + recent.length;
  }
  return out + FormatFixed2(value, out);
}

void Keep(RecentText& recent, double value, const char* text, const char* end) {
  const auto length = static_cast<std::size_t>(end - text);
  recent.bits = std::bit_cast<std::uint64_t>(value);
  recent.offset = static_cast<std::size_t>(text - batch);
  recent.length = length <= kReusedChars ? length : 0;
}

// A line into the batch, which has room for the longest.
void BatchClipTrace(GeoPoint p0, GeoPoint p1, double m) {
  RecentText& x = recentX;
  RecentText& y = recentY;
  char* p = PutValue(p0.x, x, batch + batchUsed);
  *p++ = ' ';
  char* const p1x = p;
  p += FormatFixed2(p1.x, p);
  char* const p1xEnd = p;
  *p++ = ' ';
  p = PutValue(p0.y, y, p);
  *p++ = ' ';
  char* const p1y = p;
  p += FormatFixed2(p1.y, p);
  char* const p1yEnd = p;
  std::memcpy(p, " m=", 3);
  p += 3;
  p += FormatFixed2(m, p);
  *p++ = '\n';
  batchUsed = static_cast<std::size_t>(p - batch);
  Keep(x, p1.x, p1x, p1xEnd);
  Keep(y, p1.y, p1y, p1yEnd);
}

}  // namespace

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
    if (kBatchBytes - batchUsed < kClipTraceMaxChars) {
      WriteBatch();
    }
    BatchClipTrace(p0, p1, m);
    return;
  }
  char line[kClipTraceMaxChars];
  const std::size_t length = FormatClipTrace(p0, p1, m, line);
  std::fwrite(line, 1, length, Output());
}

void SetClipTraceOutput(std::FILE* output) {
  WriteBatch();
  traceOutput = output;
}

ClipTraceBatch::ClipTraceBatch() { ++openBatches; }

ClipTraceBatch::~ClipTraceBatch() {
  if (--openBatches == 0) {
    WriteBatch();
  }
}
