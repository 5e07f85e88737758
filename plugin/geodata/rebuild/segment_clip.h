// Cutting one straight segment to the map's view box, in degrees, worked in
// place on its two end points (Cohen-Sutherland). Every pass of the clipping
// loop writes a trace line (trace_writer.h); the first pass, which decides
// most segments, is first_pass.h.
#pragma once

#include "geodata/line_set/geo_types.h"
#include "geodata/trace/first_pass.h"
#include "geodata/trace/trace_writer.h"

// Passes after which a segment that is still undecided is rejected. A
// finite segment against a finite box decides within six passes; the bound
// only stops rounding from trading one side bit for another without end.
constexpr int kMaxClipPasses = 32;

// Clips p0-p1 to the box (xmin <= xmax and ymin <= ymax, not checked) and
// returns true when part of it lies in the box, with both points then on
// the box or inside it. The points may come back exchanged: an edge from
// inside to outside returns its crossing point in p0 and its inside end in
// p1. After a rejection their contents carry no meaning. A pass that meets
// a coordinate that is not a number rejects the segment, and so does pass
// kMaxClipPasses if it has not decided, so every call ends. The trace lines
// reach standard output before it returns. The rebuild clips through
// ClipSegmentWithCodes; this whole form (segment_clip_to_box.cpp) serves the
// clipper's tests and fuzzer, and is not linked into the plug-in.
bool ClipSegmentToBox(GeoPoint& p0, GeoPoint& p1, double xmin, double ymin, double xmax, double ymax);

// ClipSegmentToBox for a caller that knows the codes of both points as they
// stand (code0 that of p0, code1 that of p1), so that a polyline's points
// are coded once each rather than once for each edge they end, and that
// gathers the trace lines in its own writer. Same trace lines, result and
// points.
bool ClipSegmentWithCodes(GeoPoint& p0, GeoPoint& p1, OutCode code0, OutCode code1, double xmin, double ymin,
                          double xmax, double ymax, ClipTraceWriter& trace);
