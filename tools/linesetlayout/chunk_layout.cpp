#include "chunk_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace linesetlayout {

namespace {

// How many counts below the one bisection finds are checked as well.
constexpr std::uint32_t kSearchWindow = 4;

constexpr std::int64_t kRankColumns = 360;  // one-degree cells of box centres
constexpr std::int64_t kRankRows = 181;

std::int64_t DegreeCell(double value, double offset, std::int64_t cells) {
  const double cell = std::clamp(std::floor(value + offset), 0.0, static_cast<double>(cells - 1));
  return static_cast<std::int64_t>(cell);
}

std::uint32_t Edges(std::uint32_t points) { return points >= 2 ? points - 1 : 0; }

// Only a polyline within +-180 degrees of longitude is cut: both its halves
// then lie where views reach. A copy written beyond the antimeridian, or
// any polyline reaching past it, is kept whole, since a half of it could
// lie wholly beyond every view, where no rebuild would ever find it.
bool MayBeCut(const PolylineRecord& polyline) { return polyline.minX >= -180.0 && polyline.maxX <= 180.0; }

std::string Text(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, result.ptr);
}

// A cell's south-west corner as "lon lat", six significant digits.
std::string CornerText(std::int64_t column, std::int64_t row, const RebuildCostModel& model) {
  return Text(CellLongitude(column, model), std::chars_format::general, 6) + " " +
         Text(CellLatitude(row, model), std::chars_format::general, 6);
}

// The layout search: the pieces and estimate of each chunk count, each
// count estimated once.
class LayoutSearch {
 public:
  LayoutSearch(const std::vector<PolylineRecord>& polylines, const RebuildCostModel& model)
      : polylines_(polylines), model_(model), ranks_(SpatialRanks(polylines)) {
    cells_.reserve(polylines.size());
    for (const PolylineRecord& polyline : polylines) {
      cells_.push_back(CellsOf(polyline, model));
    }
  }

  // The pieces of `chunks` chunks and their estimate; false when the count
  // cannot be evened out.
  bool Estimate(std::uint32_t chunks, std::vector<Piece>& pieces, StepEstimate& estimate) const {
    if (!LayOutPieces(polylines_, ranks_, chunks, pieces)) {
      return false;
    }
    const ChunkCounts counts{static_cast<std::uint32_t>(pieces.size()), chunks,
                             static_cast<std::uint32_t>(pieces.size() / chunks)};
    estimate = EstimateSlowestStep(Lines(pieces), counts, model_);
    return true;
  }

  // What the last step draws and the first releases, whatever the chunk
  // count: the uncut set bounds it from below, as cutting only adds pieces and edges.
  LayoutFloor Floor() const {
    std::vector<Piece> whole;
    LayOutPieces(polylines_, ranks_, 1, whole);
    return FindLayoutFloor(Lines(whole), model_);
  }

 private:
  std::vector<ScannedLine> Lines(const std::vector<Piece>& pieces) const {
    std::vector<ScannedLine> lines;
    lines.reserve(pieces.size());
    for (const Piece& piece : pieces) {
      lines.push_back(ScannedLine{cells_[piece.polyline], piece.edges});
    }
    return lines;
  }

  const std::vector<PolylineRecord>& polylines_;
  const RebuildCostModel& model_;
  std::vector<std::uint32_t> ranks_;
  std::vector<ViewCells> cells_;
};

std::string EvenOutError(std::size_t polylines, std::uint32_t chunks) {
  return "cannot even out " + std::to_string(polylines) + " polylines into " + std::to_string(chunks) +
         " chunks: too few of them have two points or more and lie within -180 to 180 degrees of longitude to be "
         "cut in two; give fewer --chunks";
}

}  // namespace

std::vector<std::uint32_t> SpatialRanks(const std::vector<PolylineRecord>& polylines) {
  std::vector<std::uint32_t> cellOf(polylines.size());
  std::vector<std::uint32_t> start(static_cast<std::size_t>(kRankColumns * kRankRows) + 1, 0);
  for (std::size_t r = 0; r < polylines.size(); ++r) {
    const PolylineRecord& p = polylines[r];
    const std::int64_t i = DegreeCell((p.minX + p.maxX) / 2, 180.0, kRankColumns);
    const std::int64_t j = DegreeCell((p.minY + p.maxY) / 2, 90.0, kRankRows);
    cellOf[r] = static_cast<std::uint32_t>(j * kRankColumns + i);
    ++start[cellOf[r] + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) {
    start[c] += start[c - 1];
  }
  std::vector<std::uint32_t> ranks(polylines.size());
  for (std::size_t r = 0; r < polylines.size(); ++r) {
    ranks[r] = start[cellOf[r]]++;
  }
  return ranks;
}

bool LayOutPieces(const std::vector<PolylineRecord>& polylines, const std::vector<std::uint32_t>& ranks,
                  std::uint32_t chunks, std::vector<Piece>& pieces) {
  const std::size_t count = polylines.size();
  const std::size_t toCut = (chunks - count % chunks) % chunks;
  std::vector<bool> cut(count, false);
  std::size_t chosen = 0;
  for (const std::uint32_t fewest : {3U, 2U}) {
    for (std::size_t r = 0; r < count && chosen < toCut; ++r) {
      const std::uint32_t points = polylines[r].pointCount;
      if (!cut[r] && (fewest == 3 ? points >= 3 : points == 2) && MayBeCut(polylines[r])) {
        cut[r] = true;
        ++chosen;
      }
    }
  }
  if (chosen < toCut) {
    return false;
  }
  std::vector<std::uint32_t> byRank(count);
  for (std::size_t r = 0; r < count; ++r) {
    byRank[ranks[r]] = static_cast<std::uint32_t>(r);
  }
  std::vector<Piece> ranked;
  ranked.reserve(count + toCut);
  for (const std::uint32_t r : byRank) {
    const std::uint32_t points = polylines[r].pointCount;
    if (!cut[r]) {
      ranked.push_back(Piece{r, PieceHalf::kWhole, Edges(points)});
      continue;
    }
    // A two-point polyline gains a midpoint, point 2 of 3.
    const std::uint32_t middle = points == 2 ? 2 : (points + 1) / 2;
    ranked.push_back(Piece{r, PieceHalf::kFirst, middle - 1});
    ranked.push_back(Piece{r, PieceHalf::kSecond, points == 2 ? 1 : points - middle});
  }
  // Rank k goes to chunk k mod chunks, as its (k / chunks)-th polyline.
  const std::size_t size = ranked.size() / chunks;
  pieces.assign(ranked.size(), Piece{});
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    pieces[(k % chunks) * size + k / chunks] = ranked[k];
  }
  return true;
}

std::string MillisecondsText(double ns) {
  const double ms = ns / 1e6;
  if (ms <= 0) {
    return "0";
  }
  const double places = std::clamp(3.0 - std::floor(std::log(ms) / std::log(10.0)), 0.0, 6.0);
  std::string text = Text(ms, std::chars_format::fixed, static_cast<int>(places));
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

bool ChooseChunkLayout(const std::vector<PolylineRecord>& polylines, const RebuildCostModel& model,
                       const LayoutRequest& request, ChunkLayout& layout, std::string& error) {
  layout = ChunkLayout{};
  if (polylines.empty()) {
    layout.worst.costNs = model.stepNs;
    layout.oneChunk = layout.worst;
    return true;
  }
  const auto count = static_cast<std::uint32_t>(polylines.size());
  const LayoutSearch search(polylines, model);
  // One chunk: every polyline in every step.
  search.Estimate(1, layout.pieces, layout.oneChunk);
  if (layout.oneChunk.inView) {
    for (const PolylineRecord& polyline : polylines) {
      if (CellsOf(polyline, model).Holds(layout.oneChunk.column, layout.oneChunk.row)) {
        ++layout.oneChunkLines;
        layout.oneChunkEdges += Edges(polyline.pointCount);
      }
    }
  }
  const auto settle = [&](std::uint32_t chunks, const StepEstimate& worst) {
    layout.chunks = chunks;
    layout.worst = worst;
    layout.chunkSize = static_cast<std::uint32_t>(layout.pieces.size() / chunks);
  };
  if (request.chunks > 0) {
    const std::uint32_t chunks = std::min(request.chunks, count);
    StepEstimate worst;
    if (!search.Estimate(chunks, layout.pieces, worst)) {
      error = EvenOutError(polylines.size(), chunks);
      return false;
    }
    settle(chunks, worst);
    return true;
  }
  const double budgetNs = request.frameBudgetMs * 1e6;
  if (layout.oneChunk.costNs <= budgetNs) {
    settle(1, layout.oneChunk);
    return true;
  }
  if (budgetNs <= model.stepNs) {
    error = "the frame budget of " + request.frameBudgetText + " ms is below the cost of an empty step (" +
            MillisecondsText(model.stepNs) + " ms); give a larger --frame-budget";
    return false;
  }
  // Drawing everything in view (the frame of the last chunk's step draws
  // the whole visible set) and releasing the copies of the rebuild before
  // (chunk 0's step) do not shrink with more chunks, nor does the step
  // itself; the box tests come down to one per step at one polyline per
  // chunk. When the greater of the two is over the budget at some cell no
  // chunk count can fit: refuse at once rather than search every count for
  // a layout no better than any other.
  const LayoutFloor floor = search.Floor();
  const double fixed = model.stepNs + model.boxTestNs;
  const double least = fixed + std::max(floor.drawnNs, floor.releasedNs);
  if (least > budgetNs) {
    error = "no chunk count can meet the frame budget of " + request.frameBudgetText + " ms: in view of the cell at " +
            CornerText(floor.column, floor.row, model) + " every rebuild has a step of at least " +
            MillisecondsText(least) + " ms, however many chunks (its last step drawing the edges in view " +
            MillisecondsText(floor.drawnNs) + " ms, or its first releasing the copies of the rebuild before " +
            MillisecondsText(floor.releasedNs) + " ms, besides the step and a box test " + MillisecondsText(fixed) +
            " ms); give a larger --frame-budget (over " + MillisecondsText(least) +
            " ms), or coarser data (a coarser --resolution, or fewer lines in that area)";
    return false;
  }
  // No chunk can cost less than its share of the whole in the worst cell,
  // so fewer chunks than this cannot fit.
  const double allInView = layout.oneChunk.costNs - model.stepNs;
  const double bound = std::floor(allInView / (budgetNs - model.stepNs));
  const std::uint32_t lower = std::min(static_cast<std::uint32_t>(std::clamp(bound, 2.0, 4294967295.0)), count);

  // The estimate is close to non-increasing in the chunk count: a chunk
  // holds about 1/n of the work in view, and only the evening out (fewer
  // than n cut polylines) and the dealing of ranks move it, by about one
  // polyline's work in a cell. So doubling from the lower bound finds a
  // count that fits, and bisection between the last count that does not
  // and the first that does finds the edge. Where the wiggle makes a count
  // just below the edge fit after all, the window below catches it: counts
  // further down hold more than a polyline's share too much and cannot
  // fit. That holds while a chunk has many polylines in view at the worst
  // cell, as on the shorelines; with only a few, or with many two-point
  // polylines, whose cuts add an edge each, the count found may be above
  // the fewest, never over the budget.
  std::map<std::uint32_t, StepEstimate> tried;
  bool failed = false;
  const auto fits = [&](std::uint32_t chunks) {
    auto known = tried.find(chunks);
    if (known == tried.end()) {
      std::vector<Piece> pieces;
      StepEstimate estimate;
      if (!search.Estimate(chunks, pieces, estimate)) {
        failed = true;
        error = EvenOutError(polylines.size(), chunks);
        return false;
      }
      known = tried.emplace(chunks, estimate).first;
      layout.tried.push_back(TriedCount{chunks, estimate.costNs});
    }
    return known->second.costNs <= budgetNs;
  };
  std::uint32_t low = lower - 1;
  std::uint32_t high = lower;
  while (!fits(high)) {
    if (failed) {
      return false;
    }
    low = high;
    if (high == count) {
      layout.meetsNoBudget = true;
      break;
    }
    high = high > count / 2 ? count : 2 * high;
  }
  if (!layout.meetsNoBudget) {
    while (high - low > 1) {
      const std::uint32_t middle = low + (high - low) / 2;
      if (fits(middle)) {
        high = middle;
      } else {
        low = middle;
      }
      if (failed) {
        return false;
      }
    }
    // The window reaches below each count found in it.
    for (std::uint32_t k = high - 1; k >= lower && k + kSearchWindow >= high; --k) {
      if (fits(k)) {
        high = k;
      }
      if (failed) {
        return false;
      }
    }
  }
  search.Estimate(high, layout.pieces, layout.worst);
  settle(high, tried.at(high));
  return true;
}

}  // namespace linesetlayout
