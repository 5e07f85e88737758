// The trace line of the segment clipper: "%.2f %.2f %.2f %.2f m=%.2f\n"
// with p0.x, p1.x, p0.y, p1.y and the slope, formatted as the C locale
// formats it whatever locale the host has set, and written to standard
// output unless redirected.
#pragma once

#include <cstddef>
#include <cstdio>

#include "geodata/geo_types.h"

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
