// The clipper's trace line formatted from its five doubles alone, through
// the writer's one assembly of the line: what a writer gives for a line
// whose values it has no texts of.
#pragma once

#include <cstddef>

#include "geodata/line_set/geo_types.h"

namespace tolvern_test {

// Formats the trace line into `out` (room for kClipTraceMaxChars, no
// terminator written) and returns its length.
std::size_t FormatClipTrace(GeoPoint p0, GeoPoint p1, double m, char* out);

}  // namespace tolvern_test
