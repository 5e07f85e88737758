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

void WriteClipTrace(GeoPoint p0, GeoPoint p1, double m);

// Where trace lines go; null (the state at load) means standard output.
// The stream is not owned.
void SetClipTraceOutput(std::FILE* output);
