#include "geodata/clip_trace.h"

#include "geodata/fixed_format.h"

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

namespace {

std::FILE* traceOutput = nullptr;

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
  char line[kClipTraceMaxChars];
  const std::size_t length = FormatClipTrace(p0, p1, m, line);
  std::fwrite(line, 1, length, traceOutput != nullptr ? traceOutput : stdout);
}

void SetClipTraceOutput(std::FILE* output) { traceOutput = output; }
