#include "cell_cost_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace linesetcheck {

using linesetlayout::CellRange;
using linesetlayout::ChunkOf;
using linesetlayout::ChunkPolylines;
using linesetlayout::ChunksToWeigh;
using linesetlayout::DrawnCostNs;
using linesetlayout::EnteredCostNs;
using linesetlayout::IsEmpty;
using linesetlayout::Union;
using linesetlayout::ViewCells;

namespace {

// Every cell of the grid: those a box over the whole globe counts for.
ViewCells AllCells(const RebuildCostModel& model) {
  return CellsOf(PolylineRecord{-180.0, -90.0, 180.0, 90.0, 0}, model);
}

// The polylines of one chunk, by index, and the cells they count for.
struct ChunkMembers {
  std::uint32_t chunk = 0;
  std::vector<std::uint32_t> polylines;
  CellRange columns;
  CellRange rows;
};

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

  void Add(const ViewCells& cells, double work) {
    if (IsEmpty(cells.columns) || IsEmpty(cells.rows)) {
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

CellCostGrid::CellCostGrid(const LineSetCheck& check, const RebuildCostModel& model)
    : cellDeg_(model.gridCellDeg),
      westOfColumnZero_(CellLongitude(0, model)),
      southOfRowZero_(CellLatitude(0, model)) {
  // A view wider than the globe many times over makes no grid to draw.
  constexpr double kMostSpanDeg = 1.0e6;
  if (!(model.gridCellDeg > 0.0) || !(model.viewHalfWidthDeg < kMostSpanDeg) ||
      !((360.0 + 2.0 * model.viewHalfWidthDeg) / model.gridCellDeg < static_cast<double>(kMostCells))) {
    return;
  }
  const ViewCells all = AllCells(model);
  const CellRange allColumns = all.columns;
  const CellRange allRows = all.rows;
  firstColumn_ = allColumns.first;
  firstRow_ = allRows.first;
  columns_ = allColumns.last - allColumns.first + 1;
  rows_ = allRows.last - allRows.first + 1;
  if (columns_ <= 0 || rows_ <= 0 || columns_ > kMostCells / rows_) {
    return;
  }
  const LineSetFigures& figures = check.figures;
  const std::vector<PolylineRecord>& polylines = check.polylines;
  const auto baseNs = [&](std::uint32_t chunk) {
    return model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(chunk, figures));
  };

  // The chunks that hold polylines, in order: ChunkOf never falls as the
  // index grows, so each is one run of indices.
  std::vector<ViewCells> cells(polylines.size());
  std::vector<ChunkMembers> chunks;
  SummedCells released(allColumns, allRows);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    cells[i] = CellsOf(polylines[i], model);
    const std::uint32_t chunk = ChunkOf(i, figures);
    if (chunks.empty() || chunks.back().chunk != chunk) {
      chunks.push_back(ChunkMembers{chunk, {}, {}, {}});
    }
    ChunkMembers& members = chunks.back();
    members.polylines.push_back(i);
    members.columns = Union(members.columns, cells[i].columns);
    members.rows = Union(members.rows, cells[i].rows);
    released.Add(cells[i], model.releasedLineNs);
  }
  released.Sum();

  // The chunks weighed, in order, and the most the fixed part of a step
  // costs from each of them on: every chunk's step costs its box tests
  // everywhere, and ChunksToWeigh leaves out only chunks that cost what one
  // it keeps costs.
  const std::vector<std::uint32_t> weighed = ChunksToWeigh(figures, polylines.size());
  std::vector<double> fixedFrom(weighed.size() + 1, -std::numeric_limits<double>::infinity());
  for (std::size_t p = weighed.size(); p-- > 0;) {
    fixedFrom[p] = std::max(fixedFrom[p + 1], baseNs(weighed[p]));
  }
  nothingInViewNs_ = fixedFrom[0];
  costs_.assign(static_cast<std::size_t>(columns_ * rows_), 0.0);
  const auto index = [this](std::int64_t column, std::int64_t row) {
    return static_cast<std::size_t>((column - firstColumn_) * rows_ + (row - firstRow_));
  };
  // Chunk 0's step releases the lines in view and draws only its own; with
  // none of its own in view of a cell, it costs this there.
  for (std::int64_t column = allColumns.first; column <= allColumns.last; ++column) {
    for (std::int64_t row = allRows.first; row <= allRows.last; ++row) {
      costs_[index(column, row)] = baseNs(0) + released.Value(column, row);
    }
  }
  // The frame of each step draws the chunks scanned so far, so the drawing
  // in view of a cell only grows, and changes only at the steps of chunks
  // whose lines count for the cell. Those cells are visited chunk by chunk,
  // in order. A step between two visits of a cell costs there no more than
  // the step of the first visit (or of chunk 0, before any): every chunk
  // but the last has as many box tests, and its drawing there is the
  // same. The steps after the last visit draw all that is in view of it,
  // and may hold more box tests (the last chunk takes the remainder).
  // A chunk's lines are summed either over the box of all its cells (a
  // table of differences: the box's cells once each) or cell by cell of
  // each polyline's own cells, whichever visits fewer, so a chunk of lines
  // scattered over the globe costs its lines' cells and not the globe's.
  std::vector<double> drawnSoFar(costs_.size(), 0.0);
  std::vector<std::size_t> visitedAt(costs_.size(), 0);  // position in `weighed` of the step that last visited it
  const auto visit = [&](std::size_t k, std::size_t position, std::uint32_t c, double entered, double drawn) {
    drawnSoFar[k] += drawn;
    const auto column = firstColumn_ + static_cast<std::int64_t>(k) / rows_;
    const auto row = firstRow_ + static_cast<std::int64_t>(k) % rows_;
    double& cost = costs_[k];
    cost = std::max(cost, baseNs(c) + entered + drawnSoFar[k] + (c == 0 ? released.Value(column, row) : 0.0));
    visitedAt[k] = position;
  };
  std::vector<double> enteredHere(costs_.size(), 0.0);
  std::vector<double> drawnHere(costs_.size(), 0.0);
  std::vector<std::uint32_t> touchedBy(costs_.size(), 0);  // 1 + the chunk that last touched the cell
  std::vector<std::size_t> touched;
  std::size_t position = 0;
  for (const ChunkMembers& members : chunks) {
    if (IsEmpty(members.columns) || IsEmpty(members.rows)) {
      continue;
    }
    const std::uint32_t c = members.chunk;
    while (position + 1 < weighed.size() && weighed[position] != c) {
      ++position;
    }
    const auto work = [&](std::uint32_t i) { return EnteredCostNs(model, 1.0, Edges(polylines[i])); };
    const auto drawing = [&](std::uint32_t i) { return DrawnCostNs(model, 1.0, Edges(polylines[i])); };
    const double boxCells =
        static_cast<double>(members.columns.last - members.columns.first + 1) *
        static_cast<double>(members.rows.last - members.rows.first + 1);
    double ownCells = 0.0;
    for (const std::uint32_t i : members.polylines) {
      if (!IsEmpty(cells[i].columns) && !IsEmpty(cells[i].rows)) {
        ownCells += static_cast<double>(cells[i].columns.last - cells[i].columns.first + 1) *
                    static_cast<double>(cells[i].rows.last - cells[i].rows.first + 1);
      }
    }
    if (boxCells <= ownCells) {
      SummedCells entered(members.columns, members.rows);
      SummedCells drawn(members.columns, members.rows);
      for (const std::uint32_t i : members.polylines) {
        entered.Add(cells[i], work(i));
        drawn.Add(cells[i], drawing(i));
      }
      entered.Sum();
      drawn.Sum();
      for (std::int64_t column = members.columns.first; column <= members.columns.last; ++column) {
        for (std::int64_t row = members.rows.first; row <= members.rows.last; ++row) {
          visit(index(column, row), position, c, entered.Value(column, row), drawn.Value(column, row));
        }
      }
      cellsVisited_ += static_cast<std::int64_t>(boxCells);
      continue;
    }
    touched.clear();
    for (const std::uint32_t i : members.polylines) {
      const ViewCells& own = cells[i];
      for (std::int64_t column = own.columns.first; column <= own.columns.last; ++column) {
        for (std::int64_t row = own.rows.first; row <= own.rows.last; ++row) {
          const std::size_t k = index(column, row);
          if (touchedBy[k] != c + 1) {
            touchedBy[k] = c + 1;
            enteredHere[k] = 0.0;
            drawnHere[k] = 0.0;
            touched.push_back(k);
          }
          enteredHere[k] += work(i);
          drawnHere[k] += drawing(i);
        }
      }
    }
    for (const std::size_t k : touched) {
      visit(k, position, c, enteredHere[k], drawnHere[k]);
    }
    cellsVisited_ += static_cast<std::int64_t>(ownCells);
  }
  // The steps after the last visit of each cell draw all that is in view.
  for (std::size_t k = 0; k < costs_.size(); ++k) {
    costs_[k] = std::max(costs_[k], fixedFrom[visitedAt[k] + 1] + drawnSoFar[k]);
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
  return CellIndex((longitude - westOfColumnZero_) / cellDeg_);
}

std::int64_t CellCostGrid::RowOf(double latitude) const { return CellIndex((latitude - southOfRowZero_) / cellDeg_); }

}  // namespace linesetcheck
