#include "rebuild_cost.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

std::uint64_t Edges(const PolylineRecord& polyline) { return polyline.pointCount >= 2 ? polyline.pointCount - 1 : 0; }

// The cells of view centres a polyline counts for, on one axis: from
// floor((lo + offset - h) / g) to ceil((hi + offset + h) / g) - 1, kept
// within the cells of centres on the globe, so that a bad box cannot make
// the grid endless.
struct CellRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

CellRange CellsMeeting(double lo, double hi, double offset, double span, const RebuildCostModel& model) {
  const double h = model.viewHalfWidthDeg;
  const double g = model.gridCellDeg;
  const double lowest = std::floor(-h / g);
  const double highest = std::ceil((span + h) / g) - 1.0;
  CellRange range;
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    return range;
  }
  range.first = static_cast<std::int64_t>(std::clamp(std::floor((lo + offset - h) / g), lowest, highest));
  range.last = static_cast<std::int64_t>(std::clamp(std::ceil((hi + offset + h) / g) - 1.0, lowest, highest));
  return range;
}

constexpr double kLongitudeOffset = 180.0;
constexpr double kLatitudeOffset = 90.0;

struct Cells {
  CellRange columns;
  CellRange rows;
};

Cells CellsOf(const PolylineRecord& p, const RebuildCostModel& model) {
  return Cells{CellsMeeting(p.minX, p.maxX, kLongitudeOffset, 360.0, model),
               CellsMeeting(p.minY, p.maxY, kLatitudeOffset, 180.0, model)};
}

// A grid of sums over a rectangle of cells, filled as a two-dimensional
// difference table: each polyline adds its work to the cells it counts for.
class CellGrid {
 public:
  CellGrid(CellRange columns, CellRange rows)
      : first_column_(columns.first),
        first_row_(rows.first),
        columns_(std::max<std::int64_t>(columns.last - columns.first + 1, 0)),
        rows_(std::max<std::int64_t>(rows.last - rows.first + 1, 0)),
        table_(static_cast<std::size_t>((columns_ + 1) * (rows_ + 1)), 0.0) {}

  void Add(const Cells& cells, double work) {
    if (cells.columns.last < cells.columns.first || cells.rows.last < cells.rows.first) {
      return;
    }
    const std::int64_t i0 = cells.columns.first - first_column_;
    const std::int64_t i1 = cells.columns.last + 1 - first_column_;
    const std::int64_t j0 = cells.rows.first - first_row_;
    const std::int64_t j1 = cells.rows.last + 1 - first_row_;
    At(i0, j0) += work;
    At(i0, j1) -= work;
    At(i1, j0) -= work;
    At(i1, j1) += work;
  }

  // Turns the differences into the sums of each cell.
  void Sum() {
    for (std::int64_t i = 0; i < columns_; ++i) {
      for (std::int64_t j = 0; j < rows_; ++j) {
        double& cell = At(i, j);
        if (i > 0) {
          cell += At(i - 1, j);
        }
        if (j > 0) {
          cell += At(i, j - 1);
        }
        if (i > 0 && j > 0) {
          cell -= At(i - 1, j - 1);
        }
      }
    }
  }

  double Value(std::int64_t column, std::int64_t row) const {
    const std::int64_t i = column - first_column_;
    const std::int64_t j = row - first_row_;
    if (i < 0 || j < 0 || i >= columns_ || j >= rows_) {
      return 0.0;
    }
    return table_[Index(i, j)];
  }

  std::int64_t firstColumn() const { return first_column_; }
  std::int64_t firstRow() const { return first_row_; }
  std::int64_t columns() const { return columns_; }
  std::int64_t rows() const { return rows_; }

 private:
  std::size_t Index(std::int64_t i, std::int64_t j) const { return static_cast<std::size_t>(i * (rows_ + 1) + j); }
  double& At(std::int64_t i, std::int64_t j) { return table_[Index(i, j)]; }

  std::int64_t first_column_;
  std::int64_t first_row_;
  std::int64_t columns_;
  std::int64_t rows_;
  std::vector<double> table_;
};

CellRange Union(CellRange a, CellRange b) {
  if (a.last < a.first) {
    return b;
  }
  if (b.last < b.first) {
    return a;
  }
  return CellRange{std::min(a.first, b.first), std::max(a.last, b.last)};
}

// The most work in any cell of `grid` plus `base` (a grid over at least the
// same cells), the first such cell in column-major order; `most` starts at
// 0, so a cell has to hold some work to be chosen.
struct Best {
  double work = 0.0;
  bool found = false;
  std::int64_t column = 0;
  std::int64_t row = 0;

  void Offer(double value, std::int64_t column_, std::int64_t row_) {
    if (value > work || (found && value == work && std::make_pair(column_, row_) < std::make_pair(column, row))) {
      work = value;
      found = true;
      column = column_;
      row = row_;
    }
  }
};

}  // namespace

std::uint32_t ChunkOf(std::uint32_t index, const LineSetFigures& figures) {
  const std::uint32_t last = figures.chunkCount - 1;
  if (figures.chunkSize == 0) {
    return last;
  }
  return std::min(index / figures.chunkSize, last);
}

std::uint32_t ChunkPolylines(std::uint32_t chunk, const LineSetFigures& figures) {
  if (chunk + 1 < figures.chunkCount) {
    return figures.chunkSize;
  }
  return figures.segmentCount - figures.chunkSize * (figures.chunkCount - 1);
}

RebuildStep StepInCell(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                       const RebuildCostModel& model, std::uint32_t chunk, std::int64_t column, std::int64_t row) {
  RebuildStep step;
  step.found = !polylines.empty();
  step.chunk = chunk;
  step.cellLongitude = -kLongitudeOffset + static_cast<double>(column) * model.gridCellDeg;
  step.cellLatitude = -kLatitudeOffset + static_cast<double>(row) * model.gridCellDeg;
  step.boxTests = ChunkPolylines(chunk, figures);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    const Cells cells = CellsOf(polylines[i], model);
    if (column < cells.columns.first || column > cells.columns.last || row < cells.rows.first ||
        row > cells.rows.last) {
      continue;
    }
    step.inView = true;
    step.drawnEdges += Edges(polylines[i]);
    step.releasedLines += chunk == 0 ? 1U : 0U;
    if (ChunkOf(i, figures) == chunk) {
      ++step.enteredLines;
      step.clippedEdges += Edges(polylines[i]);
    }
  }
  step.costNs = model.stepNs + model.boxTestNs * static_cast<double>(step.boxTests) +
                model.enteredLineNs * static_cast<double>(step.enteredLines) +
                model.clippedEdgeNs * static_cast<double>(step.clippedEdges) +
                model.drawnEdgeNs * static_cast<double>(step.drawnEdges) +
                model.releasedLineNs * static_cast<double>(step.releasedLines);
  return step;
}

RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                                   const RebuildCostModel& model) {
  RebuildStep slowest;
  if (polylines.empty() || figures.chunkCount == 0) {
    return slowest;
  }
  // The cells of each polyline, the polylines of each chunk and the cells
  // any of them count for.
  std::vector<Cells> cells(polylines.size());
  std::vector<std::vector<std::uint32_t>> chunks(figures.chunkCount);
  std::vector<Cells> chunkCells(figures.chunkCount);
  Cells all;
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    cells[i] = CellsOf(polylines[i], model);
    const std::uint32_t chunk = ChunkOf(i, figures);
    chunks[chunk].push_back(i);
    chunkCells[chunk].columns = Union(chunkCells[chunk].columns, cells[i].columns);
    chunkCells[chunk].rows = Union(chunkCells[chunk].rows, cells[i].rows);
    all.columns = Union(all.columns, cells[i].columns);
    all.rows = Union(all.rows, cells[i].rows);
  }

  // What every frame of a rebuild draws in view of each cell, and what the
  // step of chunk 0 releases besides.
  CellGrid drawn(all.columns, all.rows);
  CellGrid released(all.columns, all.rows);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    drawn.Add(cells[i], model.drawnEdgeNs * static_cast<double>(Edges(polylines[i])));
    released.Add(cells[i], model.releasedLineNs);
  }
  drawn.Sum();
  released.Sum();
  // Outside a chunk's own cells only the drawing (and the release) costs.
  Best drawnOnly;
  Best drawnAndReleased;
  for (std::int64_t i = 0; i < drawn.columns(); ++i) {
    for (std::int64_t j = 0; j < drawn.rows(); ++j) {
      const std::int64_t column = drawn.firstColumn() + i;
      const std::int64_t row = drawn.firstRow() + j;
      drawnOnly.Offer(drawn.Value(column, row), column, row);
      drawnAndReleased.Offer(drawn.Value(column, row) + released.Value(column, row), column, row);
    }
  }

  double worstCost = -1.0;
  std::uint32_t worstChunk = 0;
  Best worstCell;
  for (std::uint32_t c = 0; c < figures.chunkCount; ++c) {
    Best best = c == 0 ? drawnAndReleased : drawnOnly;
    if (!chunks[c].empty()) {
      CellGrid entered(chunkCells[c].columns, chunkCells[c].rows);
      for (const std::uint32_t i : chunks[c]) {
        entered.Add(cells[i], model.enteredLineNs + model.clippedEdgeNs * static_cast<double>(Edges(polylines[i])));
      }
      entered.Sum();
      for (std::int64_t i = 0; i < entered.columns(); ++i) {
        for (std::int64_t j = 0; j < entered.rows(); ++j) {
          const std::int64_t column = entered.firstColumn() + i;
          const std::int64_t row = entered.firstRow() + j;
          double value = entered.Value(column, row) + drawn.Value(column, row);
          if (c == 0) {
            value += released.Value(column, row);
          }
          best.Offer(value, column, row);
        }
      }
    }
    const double cost = model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(c, figures)) + best.work;
    if (cost > worstCost) {
      worstCost = cost;
      worstChunk = c;
      worstCell = best;
    }
  }
  // The work of that step counted again polyline by polyline, for the
  // report; a step with nothing in view anywhere costs its box tests.
  if (worstCell.found) {
    slowest = StepInCell(polylines, figures, model, worstChunk, worstCell.column, worstCell.row);
  } else {
    slowest.found = true;
    slowest.chunk = worstChunk;
    slowest.boxTests = ChunkPolylines(worstChunk, figures);
  }
  slowest.costNs = worstCost;
  return slowest;
}
