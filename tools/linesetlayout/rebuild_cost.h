// What the slowest rebuild step of a line set costs: the chunk layout of
// the layer, and the work of one step in view of the worst cell of a grid
// of view centres, with the cost model of scripts/lib/rebuild-cost.txt
// (whose header gives the formula). The chunk layout chooses its chunk
// count with it and the checker reports it, so both read one estimate.
//
// The frame that makes the step of chunk k costs STEP_NS, BOX_TEST_NS for
// every polyline of the chunk (a mean: the scan tests the box of each run
// of 32 polylines, then the boxes of the polylines of the runs in view),
// ENTERED_LINE_NS and CLIPPED_EDGE_NS per edge for each polyline of the
// chunk whose box meets the view, DRAWN_LINE_NS and DRAWN_EDGE_NS per edge
// for every polyline of chunks 0 to k whose box meets the view (the frame
// draws the visible set so far), and for chunk 0 RELEASED_LINE_NS for every polyline of any
// chunk whose box meets the view (the copies of the rebuild before). A narrower range has a
// smaller view box inside the widest one, so the widest range is the worst
// case. View centres are taken cell by cell: a polyline counts for a cell
// when its box meets the cell widened by the view's half width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/map_frame_layout.h"
#include "display/map_window.h"
#include "polyline_record.h"

namespace linesetlayout {

// How far the plug-in's widest view box reaches from its centre, in
// degrees: the display's own widest range times its view box's reach.
inline constexpr double kWidestViewReachDeg = map_window::kWidestRange * map_frame::kViewBoxReach;

// The constants of the cost model, nanoseconds per unit of work. The
// defaults weigh only box tests and clipped edges, one each: the work of a
// step, for a checker without a model file.
struct RebuildCostModel {
  double viewHalfWidthDeg = kWidestViewReachDeg;  // how far the widest view reaches from its centre
  double gridCellDeg = 0.5;                       // side of a cell of view centres
  double stepNs = 0.0;
  double boxTestNs = 1.0;
  double enteredLineNs = 0.0;
  double releasedLineNs = 0.0;
  double clippedEdgeNs = 1.0;
  double drawnLineNs = 0.0;
  double drawnEdgeNs = 0.0;
  double frameBudgetMs = 0.0;  // 0 when the model names none
};

// The chunk whose step scans polyline `index`, by the line set's rule
// (ChunkOfIndex, geodata/line_set/line_set.h): chunk k holds the indices
// from k x chunkSize on, and the last chunk also the remainder of the
// division (all of them when chunkSize is 0).
std::uint32_t ChunkOf(std::uint32_t index, const ChunkCounts& counts);

// Polylines the step of `chunk` scans.
std::uint32_t ChunkPolylines(std::uint32_t chunk, const ChunkCounts& counts);

// The chunks whose steps can differ in cost: every chunk that holds some of
// the first `lines` polylines, the first that holds none (all those before
// the last cost the same), and the last; for chunk size 0, chunk 0, the
// second and the last. Their number follows the lines, not the header's
// counts, so a header that announces more chunks than lines costs nothing.
std::vector<std::uint32_t> ChunksToWeigh(const ChunkCounts& counts, std::size_t lines);

// The cells of view centres a polyline counts for, on one axis, first to
// last (none when last < first). Cells are numbered from longitude -180 and
// latitude -90, and kept within the cells whose views can reach the globe,
// so that a box off the globe cannot make the grid endless.
struct CellRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

bool IsEmpty(const CellRange& range);

// The least range that holds both.
CellRange Union(CellRange a, CellRange b);

struct ViewCells {
  CellRange columns;
  CellRange rows;

  bool Holds(std::int64_t column, std::int64_t row) const {
    return column >= columns.first && column <= columns.last && row >= rows.first && row <= rows.last;
  }
};

ViewCells CellsOf(const PolylineRecord& polyline, const RebuildCostModel& model);

// The south-west corner of a cell, degrees.
double CellLongitude(std::int64_t column, const RebuildCostModel& model);
double CellLatitude(std::int64_t row, const RebuildCostModel& model);

// What a step weighs of one polyline of the file, in file order: the cells
// it counts for and its edges.
struct ScannedLine {
  ViewCells cells;
  std::uint64_t edges = 0;
};

// The costliest step over every chunk and every cell: the first chunk, and
// then the westmost and southmost cell, on a tie. `inView` is false when no
// cell holds any work; the cell is then the grid's first.
struct StepEstimate {
  double costNs = 0.0;
  std::uint32_t chunk = 0;
  bool inView = false;
  std::int64_t column = 0;
  std::int64_t row = 0;
};

// The lines are the file's, in file order; the box tests of each step
// follow the counts. Time grows with the lines, the columns each spans and
// the cells of the grid, not with the chunks times the cells, nor with
// chunks the header announces beyond the lines.
StepEstimate EstimateSlowestStep(const std::vector<ScannedLine>& lines, const ChunkCounts& counts,
                                 const RebuildCostModel& model);

// What no chunk count lowers: the drawing of every edge in view, which the
// step of the last chunk makes, and the release of every copy in view,
// which the step of chunk 0 makes, each at the cell where it costs most;
// the cell is that of the greater (the drawing's on a tie, the first such
// cell; the grid's first when nothing is in view).
struct LayoutFloor {
  double drawnNs = 0.0;
  double releasedNs = 0.0;
  std::int64_t column = 0;
  std::int64_t row = 0;
};

LayoutFloor FindLayoutFloor(const std::vector<ScannedLine>& lines, const RebuildCostModel& model);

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
  std::uint64_t drawnLines = 0;  // polylines of chunks 0 to `chunk` in view of the cell, and their edges
  std::uint64_t drawnEdges = 0;
  std::uint64_t releasedLines = 0;  // polylines released by the step of chunk 0
  double costNs = 0.0;
};

// What the step that enters `lines` polylines of `edges` edges in all
// spends on them: their copies, clipped edge by edge, each edge writing
// its trace line.
double EnteredCostNs(const RebuildCostModel& model, double lines, double edges);

// What a frame spends drawing `lines` visible polylines of `edges` edges in
// all: a pass over each line, and its points a few at a time.
double DrawnCostNs(const RebuildCostModel& model, double lines, double edges);

// What the model makes of a step's work.
double StepCostNs(const RebuildCostModel& model, const RebuildStep& step);

// StepCostNs of a step whose work is given in counts, as RebuildStep
// counts it: the one sum of the model's units.
double StepWorkCostNs(const RebuildCostModel& model, double boxTests, double enteredLines, double clippedEdges,
                      double drawnLines, double drawnEdges, double releasedLines);

// The work of the step of `chunk` in view of the cell whose indices on the
// grid (from longitude -180, latitude -90) are `column` and `row`, counted
// polyline by polyline.
RebuildStep StepInCell(const std::vector<PolylineRecord>& polylines, const ChunkCounts& counts,
                       const RebuildCostModel& model, std::uint32_t chunk, std::int64_t column, std::int64_t row);

// The slowest step of EstimateSlowestStep over the file's polylines, with
// its work counted polyline by polyline.
RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const ChunkCounts& counts,
                                   const RebuildCostModel& model);

}  // namespace linesetlayout
