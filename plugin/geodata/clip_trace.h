// The trace line of the segment clipper: "%.2f %.2f %.2f %.2f m=%.2f\n"
// with p0.x, p1.x, p0.y, p1.y and the slope, formatted as the C locale
// formats it whatever locale the host has set, and written to standard
// output unless redirected.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "geodata/fixed_format.h"
#include "geodata/geo_types.h"
#include "geodata/point_texts.h"

// Longest trace line: five values of up to 313 characters (fixed_format.h),
// four spaces, "m=" and the line feed.
constexpr std::size_t kClipTraceMaxChars = 5 * 313 + 4 + 2 + 1;

// Formats the trace line into `out` (room for kClipTraceMaxChars, no
// terminator written) and returns its length.
std::size_t FormatClipTrace(GeoPoint p0, GeoPoint p1, double m, char* out);

// Writes one trace line: at once, or into the open batch.
void WriteClipTrace(GeoPoint p0, GeoPoint p1, double m);

// Where trace lines go; null (the state at load) means standard output.
// The stream is not owned. Lines gathered for the stream before are
// written to it first.
void SetClipTraceOutput(std::FILE* output);

// While a batch is open, trace lines gather in memory and reach the stream
// in blocks of tens of kilobytes, one fwrite each, instead of one fwrite a
// line; the lines gathered are written, in order, when the batch closes.
// Nothing else writes to the stream while a batch is open (the clipper is
// the only writer during a rebuild step), so the bytes on the stream and
// their order are those of writing each line at once. A failed write (a
// closed standard output) loses those lines and nothing else. Batches may
// nest; the outermost one writes.
class ClipTraceBatch {
 public:
  ClipTraceBatch();
  ~ClipTraceBatch();
  ClipTraceBatch(const ClipTraceBatch&) = delete;
  ClipTraceBatch& operator=(const ClipTraceBatch&) = delete;
};

// The lines of a run of edges, written by the caller's own loop straight
// into the open batch: a rebuild writes a line for nearly every edge in
// view, and a call a line (five doubles passed on a 32-bit stack, the
// batch's state loaded from memory and stored back each time) would cost
// as much as the formatting. The run holds the batch while it lives; code
// that writes trace lines itself (the clipper's general path) runs between
// Release and Retake. Outside a batch each line is written at once, as by
// WriteClipTrace.
class ClipTraceRun {
 public:
  ClipTraceRun() { Retake(); }
  ~ClipTraceRun() { Release(); }
  ClipTraceRun(const ClipTraceRun&) = delete;
  ClipTraceRun& operator=(const ClipTraceRun&) = delete;

  // The trace line of p0, p1 and m. When p0 is the p1 of the line before
  // (the next edge of a polyline), its texts are written again from the
  // hundredths kept from that line.
  [[gnu::always_inline]] void Line(GeoPoint p0, GeoPoint p1, double m) {
    if (out_ == nullptr) {
      WriteClipTrace(p0, p1, m);
      return;
    }
    if (out_ > last_) {
      Flush();
    }
    char* p = PutKept(p0.x, x_, out_);
    *p++ = ' ';
    p = PutAndKeep(p1.x, x_, p);
    *p++ = ' ';
    p = PutKept(p0.y, y_, p);
    *p++ = ' ';
    p = PutAndKeep(p1.y, y_, p);
    std::memcpy(p, " m=", 3);
    p += 3;
    p += FormatFixed2(m, p);
    *p++ = '\n';
    out_ = p;
  }

  // The trace lines of the edges of a polyline of `count` points each of
  // which the clipper accepts unmoved in its first pass (all its points in
  // the box): for each edge its two points and FirstPassSlope, written
  // from the polyline's packed texts where it has them (point_texts.h).
  void AcceptedPolyline(const GeoPoint* points, PolylineTexts texts, std::uint32_t count);

  // Gives the batch back with the lines written so far.
  void Release();
  // Takes the open batch again (if one is open).
  void Retake();

 private:
  // A value of the line before, kept as the formatter's short form of it
  // so that the same value is written again from integers alone. Copying
  // its text back from the batch instead would load bytes that were stored
  // a few dozen instructions before, in pieces, which the processor cannot
  // forward to one wide load: it waits for the stores to finish.
  struct KeptValue {
    std::uint64_t bits = 0;
    fixed_format_detail::ShortFixed2 parts{};
    bool kept = false;  // false: nothing kept, or a value off the short path
  };

  [[gnu::always_inline]] static char* PutKept(double value, const KeptValue& kept, char* out) {
    if (kept.kept && std::bit_cast<std::uint64_t>(value) == kept.bits) {
      return fixed_format_detail::WriteShortFixed2(kept.parts, out);
    }
    return out + FormatFixed2(value, out);
  }

  [[gnu::always_inline]] static char* PutAndKeep(double value, KeptValue& kept, char* out) {
    kept.bits = std::bit_cast<std::uint64_t>(value);
    kept.kept = fixed_format_detail::ToShortFixed2<fixed_format_detail::TieTest::kKept>(value, kept.parts);
    if (kept.kept) {
      return fixed_format_detail::WriteShortFixed2(kept.parts, out);
    }
    return out + fixed_format_detail::FormatFixed2Exact<fixed_format_detail::TieTest::kKept>(value, out);
  }

  // Writes the batch's bytes to the stream and starts it again.
  void Flush();

  char* out_ = nullptr;         // where the next line goes; null outside a batch
  const char* last_ = nullptr;  // the last place with room for the longest line
  KeptValue x_;
  KeptValue y_;
};
