#include "cell_cost_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bounded_rebuild_step.h"

namespace {

constexpr double kLongitudeOffset = 180.0;
constexpr double kLatitudeOffset = 90.0;

struct CellRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
  bool empty() const { return last < first; }
};

// The grid's cells on one axis, and those a box from lo to hi counts for:
// the rule of rebuild_cost.cpp, cells whose view reaches the box.
CellRange AxisCells(double span, const RebuildCostModel& model) {
  const double h = model.viewHalfWidthDeg;
  const double g = model.gridCellDeg;
  return CellRange{static_cast<std::int64_t>(std::floor(-h / g)),
                   static_cast<std::int64_t>(std::ceil((span + h) / g) - 1.0)};
}

CellRange CellsMeeting(double lo, double hi, double offset, double span, const RebuildCostModel& model) {
  const double h = model.viewHalfWidthDeg;
  const double g = model.gridCellDeg;
  const double lowest = std::floor(-h / g);
  const double highest = std::ceil((span + h) / g) - 1.0;
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    return CellRange{};
  }
  return CellRange{static_cast<std::int64_t>(std::clamp(std::floor((lo + offset - h) / g), lowest, highest)),
                   static_cast<std::int64_t>(std::clamp(std::ceil((hi + offset + h) / g) - 1.0, lowest, highest))};
}

struct Cells {
  CellRange columns;
  CellRange rows;
};

Cells CellsOf(const PolylineRecord& p, const RebuildCostModel& model) {
  return Cells{CellsMeeting(p.minX, p.maxX, kLongitudeOffset, 360.0, model),
               CellsMeeting(p.minY, p.maxY, kLatitudeOffset, 180.0, model)};
}

CellRange Union(CellRange a, CellRange b) {
  if (a.empty()) {
    return b;
  }
  if (b.empty()) {
    return a;
  }
  return CellRange{std::min(a.first, b.first), std::max(a.last, b.last)};
}

double Edges(const PolylineRecord& p) { return p.pointCount >= 2 ? static_cast<double>(p.pointCount - 1) : 0.0; }

// Sums of work over the cells of a rectangle, each polyline adding its work
// to the cells it counts for through a table of differences.
class SummedCells {
 public:
  SummedCells(CellRange columns, CellRange rows)
      : columns_(columns),
        rows_(rows),
        height_(rows.last - rows.first + 1),
        table_(static_cast<std::size_t>((columns.last - columns.first + 2) * (height_ + 1)), 0.0) {}

  void Add(const Cells& cells, double work) {
    if (cells.columns.empty() || cells.rows.empty()) {
      return;
    }
    const std::int64_t i0 = cells.columns.first - columns_.first;
    const std::int64_t i1 = cells.columns.last + 1 - columns_.first;
    const std::int64_t j0 = cells.rows.first - rows_.first;
    const std::int64_t j1 = cells.rows.last + 1 - rows_.first;
    At(i0, j0) += work;
    At(i0, j1) -= work;
    At(i1, j0) -= work;
    At(i1, j1) += work;
  }

  void Sum() {
    const std::int64_t width = columns_.last - columns_.first + 1;
    for (std::int64_t i = 0; i < width; ++i) {
      for (std::int64_t j = 0; j < height_; ++j) {
        double& cell = At(i, j);
        cell += (i > 0 ? At(i - 1, j) : 0.0) + (j > 0 ? At(i, j - 1) : 0.0) - (i > 0 && j > 0 ? At(i - 1, j - 1) : 0.0);
      }
    }
  }

  double Value(std::int64_t column, std::int64_t row) { return At(column - columns_.first, row - rows_.first); }

 private:
  double& At(std::int64_t i, std::int64_t j) { return table_[static_cast<std::size_t>(i * (height_ + 1) + j)]; }

  CellRange columns_;
  CellRange rows_;
  std::int64_t height_;
  std::vector<double> table_;
};

}  // namespace

CellCostGrid::CellCostGrid(const LineSetCheck& check, const RebuildCostModel& model) : cellDeg_(model.gridCellDeg) {
  // A view wider than the globe many times over makes no grid to draw.
  constexpr double kMostSpanDeg = 1.0e6;
  if (!(model.gridCellDeg > 0.0) || !(model.viewHalfWidthDeg < kMostSpanDeg) ||
      !((360.0 + 2.0 * model.viewHalfWidthDeg) / model.gridCellDeg < static_cast<double>(kMostCells))) {
    return;
  }
  const CellRange allColumns = AxisCells(360.0, model);
  const CellRange allRows = AxisCells(180.0, model);
  firstColumn_ = allColumns.first;
  firstRow_ = allRows.first;
  columns_ = allColumns.last - allColumns.first + 1;
  rows_ = allRows.last - allRows.first + 1;
  if (columns_ <= 0 || rows_ <= 0 || columns_ > kMostCells / rows_) {
    return;
  }
  const LineSetFigures figures = FiguresForModel(check.figures);
  const std::vector<PolylineRecord>& polylines = check.polylines;
  const auto baseNs = [&](std::uint32_t chunk) {
    return model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(chunk, figures));
  };

  std::vector<Cells> cells(polylines.size());
  std::vector<CellRange> chunkColumns(figures.chunkCount);
  std::vector<CellRange> chunkRows(figures.chunkCount);
  SummedCells drawn(allColumns, allRows);
  SummedCells released(allColumns, allRows);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    cells[i] = CellsOf(polylines[i], model);
    const std::uint32_t chunk = ChunkOf(i, figures);
    chunkColumns[chunk] = Union(chunkColumns[chunk], cells[i].columns);
    chunkRows[chunk] = Union(chunkRows[chunk], cells[i].rows);
    drawn.Add(cells[i], model.drawnEdgeNs * Edges(polylines[i]));
    released.Add(cells[i], model.releasedLineNs);
  }
  drawn.Sum();
  released.Sum();

  // Every chunk's step costs its box tests everywhere; chunk 0's also
  // releases the lines in view, and each chunk enters its own.
  double othersNs = -std::numeric_limits<double>::infinity();
  for (std::uint32_t c = 1; c < figures.chunkCount; ++c) {
    othersNs = std::max(othersNs, baseNs(c));
  }
  nothingInViewNs_ = std::max(othersNs, baseNs(0));
  costs_.assign(static_cast<std::size_t>(columns_ * rows_), 0.0);
  const auto index = [this](std::int64_t column, std::int64_t row) {
    return static_cast<std::size_t>((column - firstColumn_) * rows_ + (row - firstRow_));
  };
  for (std::int64_t column = allColumns.first; column <= allColumns.last; ++column) {
    for (std::int64_t row = allRows.first; row <= allRows.last; ++row) {
      costs_[index(column, row)] = std::max(othersNs, baseNs(0) + released.Value(column, row));
    }
  }
  std::vector<std::vector<std::uint32_t>> members(figures.chunkCount);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    members[ChunkOf(i, figures)].push_back(i);
  }
  for (std::uint32_t c = 0; c < figures.chunkCount; ++c) {
    if (chunkColumns[c].empty() || chunkRows[c].empty()) {
      continue;
    }
    SummedCells entered(chunkColumns[c], chunkRows[c]);
    for (const std::uint32_t i : members[c]) {
      entered.Add(cells[i], model.enteredLineNs + model.clippedEdgeNs * Edges(polylines[i]));
    }
    entered.Sum();
    for (std::int64_t column = chunkColumns[c].first; column <= chunkColumns[c].last; ++column) {
      for (std::int64_t row = chunkRows[c].first; row <= chunkRows[c].last; ++row) {
        const double step = baseNs(c) + entered.Value(column, row) + (c == 0 ? released.Value(column, row) : 0.0);
        double& cost = costs_[index(column, row)];
        cost = std::max(cost, step);
      }
    }
  }
  for (std::int64_t column = allColumns.first; column <= allColumns.last; ++column) {
    for (std::int64_t row = allRows.first; row <= allRows.last; ++row) {
      costs_[index(column, row)] += drawn.Value(column, row);
    }
  }
  ok_ = true;
}

double CellCostGrid::CostNs(std::int64_t column, std::int64_t row) const {
  const std::int64_t i = column - firstColumn_;
  const std::int64_t j = row - firstRow_;
  if (!ok_ || i < 0 || j < 0 || i >= columns_ || j >= rows_) {
    return nothingInViewNs_;
  }
  return costs_[static_cast<std::size_t>(i * rows_ + j)];
}

namespace {

// A cell index that an int64 holds: far off the grid is as good as just off it.
std::int64_t CellIndex(double cells) {
  constexpr double kFar = 1.0e15;
  return static_cast<std::int64_t>(std::clamp(std::floor(cells), -kFar, kFar));
}

}  // namespace

std::int64_t CellCostGrid::ColumnOf(double longitude) const {
  return CellIndex((longitude + kLongitudeOffset) / cellDeg_);
}

std::int64_t CellCostGrid::RowOf(double latitude) const { return CellIndex((latitude + kLatitudeOffset) / cellDeg_); }
