#include "rebuild_cost.h"

#include "geodata/line_set/line_set.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

namespace linesetlayout {

namespace {

constexpr double kLongitudeOffset = 180.0;
constexpr double kLatitudeOffset = 90.0;

std::uint64_t Edges(const PolylineRecord& polyline) { return polyline.pointCount >= 2 ? polyline.pointCount - 1 : 0; }

// From floor((lo + offset - h) / g) to ceil((hi + offset + h) / g) - 1,
// within the cells whose views reach the span [0, span] after the offset.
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

bool IsEmpty(const ViewCells& cells) { return IsEmpty(cells.columns) || IsEmpty(cells.rows); }

std::int64_t Length(const CellRange& range) { return IsEmpty(range) ? 0 : range.last - range.first + 1; }

// The cells that any line counts for, one value each, numbered column by
// column: a walk by index meets the cells in the order ties are settled in.
class CellTable {
 public:
  explicit CellTable(const std::vector<ScannedLine>& lines) {
    for (const ScannedLine& line : lines) {
      if (!IsEmpty(line.cells)) {
        columns_ = Union(columns_, line.cells.columns);
        rows_ = Union(rows_, line.cells.rows);
      }
    }
    if (IsEmpty(columns_) || IsEmpty(rows_)) {
      columns_ = rows_ = CellRange{};
    }
  }

  std::size_t size() const { return static_cast<std::size_t>(Length(columns_) * Length(rows_)); }
  std::size_t height() const { return static_cast<std::size_t>(Length(rows_)); }
  std::size_t IndexOf(std::int64_t column, std::int64_t row) const {
    return static_cast<std::size_t>((column - columns_.first) * Length(rows_) + (row - rows_.first));
  }
  std::int64_t ColumnOf(std::size_t index) const {
    return columns_.first + static_cast<std::int64_t>(index / height());
  }
  std::int64_t RowOf(std::size_t index) const { return rows_.first + static_cast<std::int64_t>(index % height()); }
  std::int64_t firstColumn() const { return columns_.first; }
  std::int64_t firstRow() const { return rows_.first; }

  // The sum over each cell of `work(line)` for the lines that count for it,
  // from a table of differences: one corner per line, then running sums.
  template <typename Work>
  std::vector<double> Summed(const std::vector<ScannedLine>& lines, Work work) const {
    const std::int64_t columns = Length(columns_);
    const std::int64_t rows = Length(rows_);
    const auto at = [rows](std::int64_t i, std::int64_t j) { return static_cast<std::size_t>(i * (rows + 1) + j); };
    std::vector<double> differences(static_cast<std::size_t>((columns + 1) * (rows + 1)), 0.0);
    for (const ScannedLine& line : lines) {
      if (IsEmpty(line.cells)) {
        continue;
      }
      const double w = work(line);
      const std::int64_t i0 = line.cells.columns.first - columns_.first;
      const std::int64_t i1 = line.cells.columns.last + 1 - columns_.first;
      const std::int64_t j0 = line.cells.rows.first - rows_.first;
      const std::int64_t j1 = line.cells.rows.last + 1 - rows_.first;
      differences[at(i0, j0)] += w;
      differences[at(i0, j1)] -= w;
      differences[at(i1, j0)] -= w;
      differences[at(i1, j1)] += w;
    }
    std::vector<double> sums(size(), 0.0);
    for (std::int64_t i = 0; i < columns; ++i) {
      double running = 0.0;  // this column's differences from row 0 to j
      for (std::int64_t j = 0; j < rows; ++j) {
        running += differences[at(i, j)];
        const std::size_t index = static_cast<std::size_t>(i * rows + j);
        sums[index] = running + (i > 0 ? sums[index - static_cast<std::size_t>(rows)] : 0.0);
      }
    }
    return sums;
  }

 private:
  CellRange columns_;
  CellRange rows_;
};

// The most work in any cell offered, the first cell on a tie; a cell has to
// hold some work to be chosen.
struct Best {
  double work = 0.0;
  bool found = false;
  std::size_t index = 0;

  void Offer(double value, std::size_t at) {
    if (value > work || (found && value == work && at < index)) {
      work = value;
      found = true;
      index = at;
    }
  }
};

Best BestOf(const std::vector<double>& values) {
  Best best;
  for (std::size_t k = 0; k < values.size(); ++k) {
    best.Offer(values[k], k);
  }
  return best;
}

// Sums of work over the cells of a table, as each line adds its work to the
// cells it counts for, with the most of any run of rows in a column and
// the most of all cells at hand: a tree of row ranges for each column
// (a range's most over its rows, plus what was added to the whole range)
// and a tree of columns over their most. A line's work costs the columns
// it spans times the depth of a tree, not its cells. Ties go to the first
// cell, by index of the table.
class CellSums {
 public:
  // The sums start at `values`, one per cell of the table in its order
  // (as CellTable::Summed gives them).
  CellSums(const CellTable& table, const std::vector<double>& values)
      : table_(table), columns_(table.size() == 0 ? 0 : table.size() / table.height()) {
    leaves_ = 1;
    while (leaves_ < table.height()) {
      leaves_ *= 2;
    }
    rowNodes_.assign(columns_ * 2 * leaves_, Node{kNone, 0.0, 0});
    for (std::size_t c = 0; c < columns_; ++c) {
      Node* tree = &rowNodes_[c * 2 * leaves_];
      for (std::size_t r = 0; r < leaves_; ++r) {
        tree[leaves_ + r] =
            Node{r < table.height() ? values[c * table.height() + r] : kNone, 0.0, static_cast<std::uint32_t>(r)};
      }
      for (std::size_t n = leaves_ - 1; n >= 1; --n) {
        Pull(tree, n);
      }
    }
    columnLeaves_ = 1;
    while (columnLeaves_ < columns_) {
      columnLeaves_ *= 2;
    }
    columnNodes_.assign(2 * columnLeaves_, Node{kNone, 0.0, 0});
    for (std::size_t c = 0; c < columns_; ++c) {
      columnNodes_[columnLeaves_ + c] = Node{rowNodes_[c * 2 * leaves_ + 1].most, 0.0, static_cast<std::uint32_t>(c)};
    }
    for (std::size_t n = columnLeaves_ - 1; n >= 1; --n) {
      PullColumns(n);
    }
  }

  // Adds `work` to every cell the line counts for.
  void Add(const ViewCells& cells, double work) {
    if (IsEmpty(cells.columns) || IsEmpty(cells.rows) || columns_ == 0) {
      return;
    }
    const std::size_t first = static_cast<std::size_t>(cells.rows.first - table_.firstRow());
    const std::size_t past = static_cast<std::size_t>(cells.rows.last + 1 - table_.firstRow());
    for (std::int64_t column = cells.columns.first; column <= cells.columns.last; ++column) {
      const std::size_t c = static_cast<std::size_t>(column - table_.firstColumn());
      Node* tree = &rowNodes_[c * 2 * leaves_];
      AddToRows(tree, 1, 0, leaves_, first, past, work);
      std::size_t n = columnLeaves_ + c;
      columnNodes_[n] = Node{tree[1].most, 0.0, static_cast<std::uint32_t>(c)};
      for (n /= 2; n >= 1; n /= 2) {
        PullColumns(n);
      }
    }
  }

  // Offers `work` plus the most over rows [first, past) of `column` (grid
  // numbers) to `best`.
  void Offer(double work, std::int64_t column, std::int64_t first, std::int64_t past, Best& best) const {
    const std::size_t c = static_cast<std::size_t>(column - table_.firstColumn());
    const Node most = MostOfRows(&rowNodes_[c * 2 * leaves_], 1, 0, leaves_,
                                 static_cast<std::size_t>(first - table_.firstRow()),
                                 static_cast<std::size_t>(past - table_.firstRow()));
    best.Offer(work + most.most, table_.IndexOf(column, table_.firstRow() + most.at));
  }

  // Offers the most of every cell to `best`.
  void OfferAll(Best& best) const {
    if (columns_ == 0) {
      return;
    }
    const Node& top = columnNodes_[1];
    const std::size_t c = top.at;
    const Node& rows = rowNodes_[c * 2 * leaves_ + 1];
    best.Offer(top.most, table_.IndexOf(table_.firstColumn() + static_cast<std::int64_t>(c),
                                        table_.firstRow() + static_cast<std::int64_t>(rows.at)));
  }

  // The sum at one cell of the table.
  double At(std::size_t index) const {
    const std::size_t c = index / table_.height();
    std::size_t n = leaves_ + index % table_.height();
    const Node* tree = &rowNodes_[c * 2 * leaves_];
    double sum = tree[n].most;
    for (n /= 2; n >= 1; n /= 2) {
      sum += tree[n].added;
    }
    return sum;
  }

 private:
  static constexpr double kNone = -std::numeric_limits<double>::infinity();  // rows beyond the table
  // The most of a range's cells, counting what was added to the range
  // itself, and the first row (or column) that holds it.
  struct Node {
    double most;
    double added;
    std::uint32_t at;
  };

  static void Pull(Node* tree, std::size_t n) {
    const Node& left = tree[2 * n];
    const Node& right = tree[2 * n + 1];
    const bool takeLeft = left.most >= right.most;
    tree[n].most = (takeLeft ? left.most : right.most) + tree[n].added;
    tree[n].at = takeLeft ? left.at : right.at;
  }

  void PullColumns(std::size_t n) {
    const Node& left = columnNodes_[2 * n];
    const Node& right = columnNodes_[2 * n + 1];
    columnNodes_[n] = left.most >= right.most ? left : right;
  }

  static void AddToRows(Node* tree, std::size_t n, std::size_t lo, std::size_t hi, std::size_t first,
                        std::size_t past, double work) {
    if (past <= lo || hi <= first) {
      return;
    }
    if (first <= lo && hi <= past) {
      tree[n].most += work;
      tree[n].added += work;
      return;
    }
    const std::size_t middle = lo + (hi - lo) / 2;
    AddToRows(tree, 2 * n, lo, middle, first, past, work);
    AddToRows(tree, 2 * n + 1, middle, hi, first, past, work);
    Pull(tree, n);
  }

  static Node MostOfRows(const Node* tree, std::size_t n, std::size_t lo, std::size_t hi, std::size_t first,
                         std::size_t past) {
    if (first <= lo && hi <= past) {
      return tree[n];
    }
    const std::size_t middle = lo + (hi - lo) / 2;
    Node most{kNone, 0.0, 0};
    if (first < middle) {
      most = MostOfRows(tree, 2 * n, lo, middle, first, past);
    }
    if (past > middle) {
      const Node right = MostOfRows(tree, 2 * n + 1, middle, hi, first, past);
      if (right.most > most.most) {
        most = right;
      }
    }
    most.most += tree[n].added;
    return most;
  }

  const CellTable& table_;
  std::size_t columns_;
  std::size_t leaves_ = 1;
  std::size_t columnLeaves_ = 1;
  std::vector<Node> rowNodes_;     // per column, nodes 1 .. 2 x leaves_ - 1 of its tree of rows
  std::vector<Node> columnNodes_;  // each column's most, in a tree over the columns
};

// The cells of one chunk's lines, column by column: the ends of the lines
// in the current column, with the work that starts or stops at each.
class ChunkSweep {
 public:
  void Run(const std::vector<ScannedLine>& lines, std::size_t begin, std::size_t end, const RebuildCostModel& model,
           const CellSums& maxima, Best& best) {
    events_.clear();
    for (std::size_t i = begin; i < end && i < lines.size(); ++i) {
      if (!IsEmpty(lines[i].cells)) {
        events_.push_back(Event{lines[i].cells.columns.first, i, true});
        events_.push_back(Event{lines[i].cells.columns.last + 1, i, false});
      }
    }
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return a.column != b.column ? a.column < b.column : a.line < b.line;
    });
    ends_.clear();
    for (std::size_t k = 0; k < events_.size();) {
      const std::int64_t column = events_[k].column;
      for (; k < events_.size() && events_[k].column == column; ++k) {
        const ScannedLine& line = lines[events_[k].line];
        const double w = EnteredCostNs(model, 1.0, static_cast<double>(line.edges));
        const bool starts = events_[k].starts;
        Change(line.cells.rows.first, starts ? w : -w, starts ? 1 : -1, starts);
        Change(line.cells.rows.last + 1, starts ? -w : w, starts ? -1 : 1, starts);
      }
      const std::int64_t next = k < events_.size() ? events_[k].column : column;
      for (std::int64_t c = column; c < next; ++c) {
        double work = 0.0;
        int active = 0;
        for (auto at = ends_.begin(); at != ends_.end(); ++at) {
          work += at->second.work;
          active += at->second.lines;
          const auto following = std::next(at);
          if (active > 0 && following != ends_.end()) {
            maxima.Offer(work, c, at->first, following->first, best);
          }
        }
      }
    }
  }

 private:
  struct Event {
    std::int64_t column;
    std::size_t line;
    bool starts;
  };
  // What changes at a row: the work and the count of lines in view from
  // there on, and how many line ends lie there (the row is dropped, and its
  // sums with it, when none is left).
  struct End {
    double work = 0.0;
    int lines = 0;
    int ends = 0;
  };

  void Change(std::int64_t row, double work, int lines, bool adds) {
    End& end = ends_[row];
    end.work += work;
    end.lines += lines;
    end.ends += adds ? 1 : -1;
    if (end.ends == 0) {
      ends_.erase(row);
    }
  }

  std::vector<Event> events_;
  std::map<std::int64_t, End> ends_;
};

}  // namespace

std::uint32_t ChunkOf(std::uint32_t index, const ChunkCounts& counts) {
  return ChunkOfIndex(index, counts.chunkCount, counts.chunkSize);
}

std::uint32_t ChunkPolylines(std::uint32_t chunk, const ChunkCounts& counts) {
  if (chunk + 1 < counts.chunkCount) {
    return counts.chunkSize;
  }
  return counts.segmentCount - counts.chunkSize * (counts.chunkCount - 1);
}

std::vector<std::uint32_t> ChunksToWeigh(const ChunkCounts& counts, std::size_t lines) {
  std::vector<std::uint32_t> chunks;
  const std::uint32_t last = counts.chunkCount - 1;
  if (counts.chunkSize == 0) {
    chunks.push_back(0);
    if (last > 1) {
      chunks.push_back(1);
    }
    if (last > 0) {
      chunks.push_back(last);
    }
    return chunks;
  }
  for (std::uint32_t c = 0; c < last; ++c) {
    chunks.push_back(c);
    if (std::uint64_t{c} * counts.chunkSize >= lines) {
      break;
    }
  }
  chunks.push_back(last);
  return chunks;
}

bool IsEmpty(const CellRange& range) { return range.last < range.first; }

CellRange Union(CellRange a, CellRange b) {
  if (IsEmpty(a)) {
    return b;
  }
  if (IsEmpty(b)) {
    return a;
  }
  return CellRange{std::min(a.first, b.first), std::max(a.last, b.last)};
}

ViewCells CellsOf(const PolylineRecord& p, const RebuildCostModel& model) {
  return ViewCells{CellsMeeting(p.minX, p.maxX, kLongitudeOffset, 360.0, model),
                   CellsMeeting(p.minY, p.maxY, kLatitudeOffset, 180.0, model)};
}

double CellLongitude(std::int64_t column, const RebuildCostModel& model) {
  return -kLongitudeOffset + static_cast<double>(column) * model.gridCellDeg;
}

double CellLatitude(std::int64_t row, const RebuildCostModel& model) {
  return -kLatitudeOffset + static_cast<double>(row) * model.gridCellDeg;
}

StepEstimate EstimateSlowestStep(const std::vector<ScannedLine>& lines, const ChunkCounts& counts,
                                 const RebuildCostModel& model) {
  const CellTable table(lines);
  const auto drawnWork = [&](const ScannedLine& line) {
    return DrawnCostNs(model, 1.0, static_cast<double>(line.edges));
  };
  // What the frame of the step of each chunk draws in view of each cell:
  // the lines of that chunk and of every chunk before it, the visible set
  // so far. The chunks are weighed in order, chunk 0 first, so each line
  // is added once: chunk 0's at once from a table, the others' one by one.
  std::optional<CellSums> drawnSoFar;
  std::size_t drawnLines = 0;
  ChunkSweep sweep;
  StepEstimate slowest;
  double worstCost = -1.0;
  for (const std::uint32_t c : ChunksToWeigh(counts, lines.size())) {
    // The lines of chunk c, as ChunkOf deals them: the last chunk also
    // takes whatever lies beyond the others.
    const std::uint64_t begin = std::min<std::uint64_t>(std::uint64_t{c} * counts.chunkSize, lines.size());
    const std::uint64_t end =
        c + 1 == counts.chunkCount ? lines.size() : std::min<std::uint64_t>(begin + counts.chunkSize, lines.size());
    // The step of chunk 0 first releases the copies of the rebuild before,
    // every line in view, and draws only its own.
    std::optional<CellSums> firstStep;
    if (c == 0) {
      const std::vector<ScannedLine> firstLines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end));
      const std::vector<double> drawn = table.Summed(firstLines, drawnWork);
      std::vector<double> released = table.Summed(lines, [&](const ScannedLine&) { return model.releasedLineNs; });
      for (std::size_t k = 0; k < released.size(); ++k) {
        released[k] += drawn[k];
      }
      firstStep.emplace(table, released);
      drawnSoFar.emplace(table, drawn);
      drawnLines = static_cast<std::size_t>(end);
    }
    if (!drawnSoFar) {
      drawnSoFar.emplace(table, std::vector<double>(table.size(), 0.0));
    }
    for (; drawnLines < end; ++drawnLines) {
      drawnSoFar->Add(lines[drawnLines].cells, drawnWork(lines[drawnLines]));
    }
    const CellSums& frame = c == 0 ? *firstStep : *drawnSoFar;
    // The chunk's own work only adds to that, so its step is the greater of
    // the frame's worst and the worst of the cells its own lines count for.
    // Those are swept column by column: within a column the chunk's work is
    // the same over each run of rows between the ends of its lines, so each
    // run needs only the most the frame costs there besides.
    Best best;
    frame.OfferAll(best);
    if (counts.chunkSize != 0 || c + 1 == counts.chunkCount) {
      sweep.Run(lines, static_cast<std::size_t>(begin), static_cast<std::size_t>(end), model, frame, best);
    }
    const double cost = model.stepNs + model.boxTestNs * static_cast<double>(ChunkPolylines(c, counts)) + best.work;
    if (cost > worstCost) {
      worstCost = cost;
      slowest.costNs = cost;
      slowest.chunk = c;
      slowest.inView = best.found;
      slowest.column = best.found ? table.ColumnOf(best.index) : table.firstColumn();
      slowest.row = best.found ? table.RowOf(best.index) : table.firstRow();
    }
  }
  return slowest;
}

LayoutFloor FindLayoutFloor(const std::vector<ScannedLine>& lines, const RebuildCostModel& model) {
  const CellTable table(lines);
  const std::vector<double> drawn = table.Summed(
      lines, [&](const ScannedLine& line) { return DrawnCostNs(model, 1.0, static_cast<double>(line.edges)); });
  const std::vector<double> released = table.Summed(lines, [&](const ScannedLine&) { return model.releasedLineNs; });
  const Best mostDrawn = BestOf(drawn);
  const Best mostReleased = BestOf(released);
  LayoutFloor floor;
  floor.drawnNs = mostDrawn.work;
  floor.releasedNs = mostReleased.work;
  // The cell of the greater; the drawing's on a tie.
  const Best& greater = mostReleased.work > mostDrawn.work ? mostReleased : mostDrawn;
  floor.column = greater.found ? table.ColumnOf(greater.index) : table.firstColumn();
  floor.row = greater.found ? table.RowOf(greater.index) : table.firstRow();
  return floor;
}

double EnteredCostNs(const RebuildCostModel& model, double lines, double edges) {
  return model.enteredLineNs * lines + model.clippedEdgeNs * edges;
}

double DrawnCostNs(const RebuildCostModel& model, double lines, double edges) {
  return model.drawnLineNs * lines + model.drawnEdgeNs * edges;
}

double StepWorkCostNs(const RebuildCostModel& model, double boxTests, double enteredLines, double clippedEdges,
                      double drawnLines, double drawnEdges, double releasedLines) {
  return model.stepNs + model.boxTestNs * boxTests + EnteredCostNs(model, enteredLines, clippedEdges) +
         DrawnCostNs(model, drawnLines, drawnEdges) + model.releasedLineNs * releasedLines;
}

double StepCostNs(const RebuildCostModel& model, const RebuildStep& step) {
  return StepWorkCostNs(model, static_cast<double>(step.boxTests), static_cast<double>(step.enteredLines),
                        static_cast<double>(step.clippedEdges), static_cast<double>(step.drawnLines),
                        static_cast<double>(step.drawnEdges), static_cast<double>(step.releasedLines));
}

RebuildStep StepInCell(const std::vector<PolylineRecord>& polylines, const ChunkCounts& counts,
                       const RebuildCostModel& model, std::uint32_t chunk, std::int64_t column, std::int64_t row) {
  RebuildStep step;
  step.found = !polylines.empty();
  step.chunk = chunk;
  step.cellLongitude = CellLongitude(column, model);
  step.cellLatitude = CellLatitude(row, model);
  step.boxTests = ChunkPolylines(chunk, counts);
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    if (!CellsOf(polylines[i], model).Holds(column, row)) {
      continue;
    }
    step.inView = true;
    step.releasedLines += chunk == 0 ? 1U : 0U;
    const std::uint32_t own = ChunkOf(i, counts);
    if (own <= chunk) {
      ++step.drawnLines;
      step.drawnEdges += Edges(polylines[i]);
    }
    if (own == chunk) {
      ++step.enteredLines;
      step.clippedEdges += Edges(polylines[i]);
    }
  }
  step.costNs = StepCostNs(model, step);
  return step;
}

RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const ChunkCounts& counts,
                                   const RebuildCostModel& model) {
  RebuildStep slowest;
  if (polylines.empty() || counts.chunkCount == 0) {
    return slowest;
  }
  std::vector<ScannedLine> lines;
  lines.reserve(polylines.size());
  for (const PolylineRecord& polyline : polylines) {
    lines.push_back(ScannedLine{CellsOf(polyline, model), Edges(polyline)});
  }
  const StepEstimate estimate = EstimateSlowestStep(lines, counts, model);
  // The work of that step counted again polyline by polyline, for the
  // report; a step with nothing in view anywhere costs its box tests.
  if (estimate.inView) {
    slowest = StepInCell(polylines, counts, model, estimate.chunk, estimate.column, estimate.row);
  } else {
    slowest.found = true;
    slowest.chunk = estimate.chunk;
    slowest.boxTests = ChunkPolylines(estimate.chunk, counts);
  }
  slowest.costNs = estimate.costNs;
  return slowest;
}

}  // namespace linesetlayout
