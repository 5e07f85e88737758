// The slowest rebuild step that the cost model estimates in view of each
// cell of its grid of view centres: for every cell, the greatest cost over
// the chunks of a step there, weighed as FindSlowestRebuildStep weighs it
// (rebuild_cost.h gives the rule), so that the dearest cell of the grid is
// the step that function finds.
#pragma once

#include <cstdint>
#include <vector>

#include "line_set_check.h"
#include "rebuild_cost.h"

namespace linesetcheck {

using linesetlayout::RebuildCostModel;

class CellCostGrid {
 public:
  // Grids beyond this many cells (a model with very fine cells) are not
  // made; ok() is false then.
  static constexpr std::int64_t kMostCells = 8 * 1024 * 1024;

  CellCostGrid(const LineSetCheck& check, const RebuildCostModel& model);

  bool ok() const { return ok_; }

  // Nanoseconds of the slowest step in view of the cell at `column`, `row`
  // (indices from longitude -180, latitude -90); a cell off the grid holds
  // no polyline's view and costs what a step costs with nothing in view.
  double CostNs(std::int64_t column, std::int64_t row) const;

  // The cell whose view centres hold the place (degrees).
  std::int64_t ColumnOf(double longitude) const;
  std::int64_t RowOf(double latitude) const;

  std::int64_t firstColumn() const { return firstColumn_; }
  std::int64_t firstRow() const { return firstRow_; }
  std::int64_t columns() const { return columns_; }
  std::int64_t rows() const { return rows_; }

  // The cells that summing the chunks' own work visited: at most the cells
  // of every polyline's views, however many chunks hold them.
  std::int64_t cellsVisited() const { return cellsVisited_; }

 private:
  double cellDeg_;
  double westOfColumnZero_;  // where the grid's numbering starts, degrees
  double southOfRowZero_;
  bool ok_ = false;
  std::int64_t firstColumn_ = 0;
  std::int64_t firstRow_ = 0;
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  double nothingInViewNs_ = 0.0;
  std::int64_t cellsVisited_ = 0;
  std::vector<double> costs_;  // column-major, rows_ per column
};

}  // namespace linesetcheck
