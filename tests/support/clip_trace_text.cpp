/*
 * Formats a trace line by giving ClipTraceWriter::Assemble an object that writes each of the five
 * values at a given position and returns the position after it; the end Assemble returns, less the
 * start, is the length.
 */
#include "clip_trace_text.h"

#include "geodata/trace/fixed_format.h"
#include "geodata/trace/trace_writer.h"

namespace tolvern_test {

namespace {

// The five texts of the line, each formatted from its double.
struct DoubleTexts {
  GeoPoint p0;
  GeoPoint p1;
  double m;
  char* X0(char* p) const { return p + FormatFixed2(p0.x, p); }
  char* X1(char* p) const { return p + FormatFixed2(p1.x, p); }
  char* Y0(char* p) const { return p + FormatFixed2(p0.y, p); }
  char* Y1(char* p) const { return p + FormatFixed2(p1.y, p); }
  char* M(char* p) const { return p + FormatFixed2(m, p); }
};

}  // namespace

std::size_t FormatClipTrace(GeoPoint p0, GeoPoint p1, double m, char* out) {
  return static_cast<std::size_t>(ClipTraceWriter::Assemble(DoubleTexts{p0, p1, m}, out) - out);
}

}  // namespace tolvern_test
