// What the slowest rebuild step of a line set costs: the chunk layout of
// the layer, and the work of one step in view of the worst cell of a grid
// of view centres, with the cost model that scripts/make-data lays out
// chunks with (scripts/lib/rebuild-cost.txt, whose header gives the
// formula).
//
// The frame that makes the step of chunk k costs STEP_NS, BOX_TEST_NS for
// every polyline of the chunk, ENTERED_LINE_NS and CLIPPED_EDGE_NS per edge
// for each polyline of the chunk whose box meets the view, DRAWN_EDGE_NS per
// edge of every polyline of any chunk whose box meets the view, and for
// chunk 0 RELEASED_LINE_NS for each of those. A narrower range has a
// smaller view box inside the widest one, so the widest range is the worst
// case. View centres are taken cell by cell: a polyline counts for a cell
// when its box meets the cell widened by the view's half width.
#pragma once

#include <cstdint>
#include <vector>

#include "line_set_check.h"

// The constants of the cost model, nanoseconds per unit of work. The
// defaults weigh only box tests and clipped edges, one each: the work of a
// step, for a checker without a model file.
struct RebuildCostModel {
  double viewHalfWidthDeg = 4.0;  // how far the widest view reaches from its centre
  double gridCellDeg = 0.5;       // side of a cell of view centres
  double stepNs = 0.0;
  double boxTestNs = 1.0;
  double enteredLineNs = 0.0;
  double releasedLineNs = 0.0;
  double clippedEdgeNs = 1.0;
  double drawnEdgeNs = 0.0;
  double frameBudgetMs = 0.0;  // 0 when the model names none
};

// The chunk whose step scans polyline `index`: chunk k holds the indices
// from k x chunkSize on, and the last chunk also the remainder of the
// division (all of them when chunkSize is 0).
std::uint32_t ChunkOf(std::uint32_t index, const LineSetFigures& figures);

// Polylines the step of `chunk` scans.
std::uint32_t ChunkPolylines(std::uint32_t chunk, const LineSetFigures& figures);

// The work of one step in view of one cell, and what the model makes of it.
struct RebuildStep {
  bool found = false;  // false when the set has no polyline to scan
  std::uint32_t chunk = 0;
  bool inView = false;         // false when no polyline counts for any cell
  double cellLongitude = 0.0;  // the cell's south-west corner, degrees
  double cellLatitude = 0.0;
  std::uint64_t boxTests = 0;
  std::uint64_t enteredLines = 0;  // polylines of the chunk entered, and their edges
  std::uint64_t clippedEdges = 0;
  std::uint64_t drawnEdges = 0;     // edges of all chunks in view of the cell
  std::uint64_t releasedLines = 0;  // polylines released by the step of chunk 0
  double costNs = 0.0;
};

// The work of the step of `chunk` in view of the cell whose indices on the
// grid (from longitude -180, latitude -90) are `column` and `row`, counted
// polyline by polyline.
RebuildStep StepInCell(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                       const RebuildCostModel& model, std::uint32_t chunk, std::int64_t column, std::int64_t row);

// The greatest cost of a step over every chunk and every cell (the first
// chunk, and then the westmost and southmost cell, on a tie).
RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                                   const RebuildCostModel& model);
