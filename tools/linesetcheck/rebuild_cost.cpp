#include "rebuild_cost.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kCentreLongitudeLow = -180.0;
constexpr double kCentreLongitudeHigh = 180.0;
constexpr double kCentreLatitudeLow = -90.0;
constexpr double kCentreLatitudeHigh = 90.0;

// One axis of the grid of view centres.
struct Axis {
  double first = 0.0;
  double step = 0.0;
  std::ptrdiff_t count = 1;

  double Centre(std::ptrdiff_t i) const { return first + static_cast<double>(i) * step; }

  // The centres whose view, reaching kViewReachDegrees either side, meets
  // (lo, hi) with the frame's strict comparisons: Centre - reach < hi and
  // Centre + reach > lo. Empty when last < first.
  void Meeting(double lo, double hi, std::ptrdiff_t& firstIndex, std::ptrdiff_t& lastIndex) const {
    const auto clampIndex = [this](double v) {
      return static_cast<std::ptrdiff_t>(std::clamp(v, -1.0, static_cast<double>(count)));
    };
    const auto above = [&](std::ptrdiff_t i) { return Centre(i) + kViewReachDegrees > lo; };
    const auto below = [&](std::ptrdiff_t i) { return Centre(i) - kViewReachDegrees < hi; };
    std::ptrdiff_t a = clampIndex(std::floor((lo - kViewReachDegrees - first) / step));
    a = std::max<std::ptrdiff_t>(a, 0);
    while (a > 0 && above(a - 1)) {
      --a;
    }
    while (a < count && !above(a)) {
      ++a;
    }
    std::ptrdiff_t b = clampIndex(std::ceil((hi + kViewReachDegrees - first) / step));
    b = std::min<std::ptrdiff_t>(b, count - 1);
    while (b < count - 1 && below(b + 1)) {
      ++b;
    }
    while (b >= 0 && !below(b)) {
      --b;
    }
    firstIndex = a;
    lastIndex = b;
  }
};

Axis MakeAxis(double lo, double hi, double limitLow, double limitHigh, double step) {
  lo = std::clamp(lo - kViewReachDegrees, limitLow, limitHigh);
  hi = std::clamp(hi + kViewReachDegrees, limitLow, limitHigh);
  Axis axis;
  // Centres on whole multiples of the step, which read well in a report.
  axis.first = std::max(limitLow, std::floor(lo / step) * step);
  axis.step = step;
  axis.count = static_cast<std::ptrdiff_t>(std::floor((hi - axis.first) / step)) + 1;
  return axis;
}

std::uint64_t Edges(const PolylineRecord& polyline) {
  return polyline.pointCount >= 2 ? polyline.pointCount - 1 : 0;
}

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

std::uint64_t EdgesInView(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                          std::uint32_t chunk, double centreLongitude, double centreLatitude) {
  const double xmin = centreLongitude - kViewReachDegrees;
  const double xmax = centreLongitude + kViewReachDegrees;
  const double ymin = centreLatitude - kViewReachDegrees;
  const double ymax = centreLatitude + kViewReachDegrees;
  std::uint64_t edges = 0;
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    const PolylineRecord& p = polylines[i];
    if (ChunkOf(i, figures) == chunk && xmin < p.maxX && xmax > p.minX && ymin < p.maxY && ymax > p.minY) {
      edges += Edges(p);
    }
  }
  return edges;
}

double StepCostNs(const RebuildCostModel& model, std::uint64_t boxTests, std::uint64_t clippedEdges) {
  return model.boxTestNs * static_cast<double>(boxTests) + model.clippedEdgeNs * static_cast<double>(clippedEdges);
}

RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                                   const RebuildCostModel* model) {
  RebuildStep slowest;
  if (polylines.empty()) {
    return slowest;
  }
  // Polylines of each chunk, and the area their boxes cover.
  std::vector<std::vector<std::uint32_t>> chunks(figures.chunkCount);
  double lowX = kCentreLongitudeHigh, highX = kCentreLongitudeLow;
  double lowY = kCentreLatitudeHigh, highY = kCentreLatitudeLow;
  for (std::uint32_t i = 0; i < polylines.size(); ++i) {
    chunks[ChunkOf(i, figures)].push_back(i);
    const PolylineRecord& p = polylines[i];
    lowX = std::min(lowX, p.minX);
    highX = std::max(highX, p.maxX);
    lowY = std::min(lowY, p.minY);
    highY = std::max(highY, p.maxY);
  }
  std::size_t scannedChunks = 0;
  for (const auto& chunk : chunks) {
    scannedChunks += chunk.empty() ? 0U : 1U;
  }

  double step = kFinestGridStepDegrees;
  Axis xs, ys;
  for (;;) {
    xs = MakeAxis(lowX, highX, kCentreLongitudeLow, kCentreLongitudeHigh, step);
    ys = MakeAxis(lowY, highY, kCentreLatitudeLow, kCentreLatitudeHigh, step);
    if (static_cast<double>(xs.count) * static_cast<double>(ys.count) * static_cast<double>(scannedChunks) <=
        kMostGridVisits) {
      break;
    }
    step *= 2.0;
  }
  slowest.gridStepDegrees = step;

  // Per chunk, the edges in view at every centre: each polyline adds its
  // edges to the rectangle of centres whose view meets its box, summed as
  // a two-dimensional difference table.
  const std::ptrdiff_t width = xs.count + 1;
  std::vector<std::int64_t> table(static_cast<std::size_t>(width * (ys.count + 1)));
  double worstCost = -1.0;
  for (std::uint32_t c = 0; c < chunks.size(); ++c) {
    if (chunks[c].empty()) {
      continue;
    }
    std::fill(table.begin(), table.end(), 0);
    for (const std::uint32_t i : chunks[c]) {
      const PolylineRecord& p = polylines[i];
      const auto edges = static_cast<std::int64_t>(Edges(p));
      std::ptrdiff_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
      xs.Meeting(p.minX, p.maxX, x0, x1);
      ys.Meeting(p.minY, p.maxY, y0, y1);
      if (edges == 0 || x1 < x0 || y1 < y0) {
        continue;
      }
      table[static_cast<std::size_t>(y0 * width + x0)] += edges;
      table[static_cast<std::size_t>(y0 * width + x1 + 1)] -= edges;
      table[static_cast<std::size_t>((y1 + 1) * width + x0)] -= edges;
      table[static_cast<std::size_t>((y1 + 1) * width + x1 + 1)] += edges;
    }
    std::int64_t mostEdges = -1;
    std::ptrdiff_t bestX = 0, bestY = 0;
    for (std::ptrdiff_t y = 0; y < ys.count; ++y) {
      for (std::ptrdiff_t x = 0; x < xs.count; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * width + x);
        if (x > 0) {
          table[at] += table[at - 1];
        }
        if (y > 0) {
          table[at] += table[at - static_cast<std::size_t>(width)];
          if (x > 0) {
            table[at] -= table[at - static_cast<std::size_t>(width) - 1];
          }
        }
        if (table[at] > mostEdges) {
          mostEdges = table[at];
          bestX = x;
          bestY = y;
        }
      }
    }
    const std::uint64_t boxTests = chunks[c].size();
    const auto edges = static_cast<std::uint64_t>(mostEdges);
    const double cost = model != nullptr ? StepCostNs(*model, boxTests, edges)
                                         : static_cast<double>(boxTests) + static_cast<double>(edges);
    if (cost > worstCost) {
      worstCost = cost;
      slowest.found = true;
      slowest.chunk = c;
      slowest.centreLongitude = xs.Centre(bestX);
      slowest.centreLatitude = ys.Centre(bestY);
      slowest.boxTests = boxTests;
      slowest.clippedEdges = edges;
    }
  }
  return slowest;
}
