#include "geodata/trace/trace_writer.h"

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

namespace {

// The stream SetClipTraceOutput names; null for standard output.
std::FILE* traceOutput = nullptr;

// The five texts of FormatClipTrace, each formatted from its double.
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

void SetClipTraceOutput(std::FILE* output) { traceOutput = output; }

std::FILE* ClipTraceOutput() { return traceOutput != nullptr ? traceOutput : stdout; }

std::size_t FormatClipTrace(GeoPoint p0, GeoPoint p1, double m, char* out) {
  return static_cast<std::size_t>(ClipTraceWriter::Assemble(DoubleTexts{p0, p1, m}, out) - out);
}

void ClipTraceWriter::Flush() {
  if (out_ != block_) {
    std::fwrite(block_, 1, static_cast<std::size_t>(out_ - block_), stream_);
    out_ = block_;
  }
}
