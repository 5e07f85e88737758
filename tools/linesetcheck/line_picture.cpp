#include "line_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cell_cost_grid.h"
#include "legend_text.h"
#include "link/map_colours.h"
#include "polyline_drawing.h"

using tolvern_host::RgbImage;

namespace {

constexpr std::uint32_t kGlobeFrameColour = 0x505050u;
constexpr std::uint32_t kMarkColour = 0xFFFFFFu;
constexpr std::uint32_t kLegendTextColour = 0xE0E0E0u;

std::string Show(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void DrawFileLines(RgbImage& image, const PictureFrame& frame, const PictureFile& file, bool byChunk) {
  const LineSet& layer = *file.lines;
  const std::uint32_t layerColour = LayerColour(file.layer);
  for (std::uint32_t i = 0; i < layer.segmentCount; ++i) {
    const LineSegment& polyline = layer.segments[i];
    std::uint32_t colour = byChunk ? ChunkColour(ChunkOfIndex(i, layer.chunkCount, layer.chunkSize)) : layerColour;
    if (IsShiftedCopy(polyline.points, polyline.pointCount)) {
      colour = Lighter(colour);
    }
    DrawGeoPolyline(image, frame, polyline.points, polyline.pointCount, colour);
  }
}

void FillRectangle(RgbImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::uint32_t colour) {
  for (std::int32_t y = y0; y < y1; ++y) {
    for (std::int32_t x = x0; x < x1; ++x) {
      image.Set(x, y, colour);
    }
  }
}

void OutlineRectangle(RgbImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::uint32_t colour) {
  for (std::int32_t x = x0; x <= x1; ++x) {
    image.Set(x, y0, colour);
    image.Set(x, y1, colour);
  }
  for (std::int32_t y = y0; y <= y1; ++y) {
    image.Set(x0, y, colour);
    image.Set(x1, y, colour);
  }
}

// The summed cost of every file's step in view of each cell.
struct CostLayers {
  std::vector<std::unique_ptr<CellCostGrid>> grids;

  double At(std::int64_t column, std::int64_t row) const {
    double sum = 0.0;
    for (const auto& grid : grids) {
      sum += grid->CostNs(column, row);
    }
    return sum;
  }
};

void ShadeCells(RgbImage& image, const PictureFrame& frame, const CostLayers& costs, double scaleTopNs) {
  const CellCostGrid& grid = *costs.grids.front();
  std::vector<std::int64_t> columnOf(static_cast<std::size_t>(frame.width()));
  for (std::int32_t x = 0; x < frame.width(); ++x) {
    columnOf[static_cast<std::size_t>(x)] = grid.ColumnOf(frame.LongitudeAt(x));
  }
  for (std::int32_t y = 0; y < frame.height(); ++y) {
    const std::int64_t row = grid.RowOf(frame.LatitudeAt(y));
    for (std::int32_t x = 0; x < frame.width(); ++x) {
      image.Set(x, y, CostColour(costs.At(columnOf[static_cast<std::size_t>(x)], row) / scaleTopNs));
    }
  }
}

// Marks the cell and returns the pixel at its middle.
std::int32_t MarkCell(RgbImage& image, const PictureFrame& frame, double west, double south, double cellDeg) {
  std::int32_t x0 = static_cast<std::int32_t>(std::floor(std::clamp(frame.X(west), -1.0, frame.width() + 1.0)));
  std::int32_t x1 =
      static_cast<std::int32_t>(std::ceil(std::clamp(frame.X(west + cellDeg), -1.0, frame.width() + 1.0)));
  std::int32_t y0 =
      static_cast<std::int32_t>(std::floor(std::clamp(frame.Y(south + cellDeg), -1.0, frame.height() + 1.0)));
  std::int32_t y1 = static_cast<std::int32_t>(std::ceil(std::clamp(frame.Y(south), -1.0, frame.height() + 1.0)));
  // At least a square of 15 pixels around the cell, so a small cell is seen.
  constexpr std::int32_t kLeast = 15;
  if (x1 - x0 < kLeast) {
    const std::int32_t middle = (x0 + x1) / 2;
    x0 = middle - kLeast / 2;
    x1 = middle + kLeast / 2;
  }
  if (y1 - y0 < kLeast) {
    const std::int32_t middle = (y0 + y1) / 2;
    y0 = middle - kLeast / 2;
    y1 = middle + kLeast / 2;
  }
  OutlineRectangle(image, x0 - 1, y0 - 1, x1, y1, kMarkColour);
  OutlineRectangle(image, x0 - 2, y0 - 2, x1 + 1, y1 + 1, 0u);
  return (x0 + x1) / 2;
}

// The scale of the cost map, bottom left, or bottom right when the marked
// cell lies in the left half: the colour bar from 0 to the top of the
// scale, the frame budget marked on it.
void DrawLegend(RgbImage& image, double scaleTopNs, double budgetMs, std::int32_t markedX) {
  const std::int32_t scale = image.width >= 1024 ? 2 : 1;
  const std::int32_t barWidth = std::min(200 * scale, image.width - 20 * scale);
  const std::int32_t barHeight = 6 * scale;
  const std::int32_t text = LegendTextHeight(scale);
  const std::int32_t gap = 3 * scale;
  const std::int32_t boxHeight = gap + text + gap + barHeight + gap + text + gap;
  if (barWidth < 40 || image.height < boxHeight + 20 * scale) {
    return;
  }
  const std::int32_t left = markedX < image.width / 2 ? image.width - 10 * scale - barWidth : 10 * scale;
  const std::int32_t top = image.height - 10 * scale - boxHeight;
  FillRectangle(image, left - gap, top, left + barWidth + gap, top + boxHeight, 0u);
  OutlineRectangle(image, left - gap, top, left + barWidth + gap - 1, top + boxHeight - 1, kGlobeFrameColour);
  DrawLegendText(image, left, top + gap, "slowest rebuild step per view cell in ms", scale, kLegendTextColour);
  const std::int32_t barTop = top + gap + text + gap;
  for (std::int32_t x = 0; x < barWidth; ++x) {
    FillRectangle(image, left + x, barTop, left + x + 1, barTop + barHeight,
                  CostColour((x + 0.5) / static_cast<double>(barWidth)));
  }
  const std::int32_t labels = barTop + barHeight + gap;
  DrawLegendText(image, left, labels, "0", scale, kLegendTextColour);
  const auto rightAligned = [&](const std::string& label, std::uint32_t colour) {
    DrawLegendText(image, left + barWidth - LegendTextWidth(label, scale) + scale, labels, label, scale, colour);
  };
  const bool budgetShown = budgetMs > 0.0;
  const double budgetFraction = budgetShown ? std::min(budgetMs * 1.0e6 / scaleTopNs, 1.0) : 0.0;
  if (budgetShown) {
    const std::int32_t x = left + std::min(static_cast<std::int32_t>(budgetFraction * barWidth), barWidth - 1);
    FillRectangle(image, x, barTop - scale, x + scale, barTop + barHeight + scale, kMarkColour);
  }
  // The budget at the top of the scale is the scale's only other label.
  if (budgetShown && budgetFraction >= 1.0) {
    rightAligned("budget " + Show(budgetMs, 3), kMarkColour);
    return;
  }
  const std::string topLabel = Show(scaleTopNs / 1.0e6, 3);
  rightAligned(topLabel, kLegendTextColour);
  if (budgetShown) {
    const std::string budget = "budget " + Show(budgetMs, 3);
    const std::int32_t x = left + static_cast<std::int32_t>(budgetFraction * barWidth);
    const std::int32_t lowest = left + LegendTextWidth("0 ", scale);
    const std::int32_t highest = left + barWidth - LegendTextWidth(topLabel + " " + budget, scale);
    DrawLegendText(image, std::max(lowest, std::min(x - LegendTextWidth(budget, scale) / 2, highest)), labels, budget,
                   scale, kMarkColour);
  }
}

}  // namespace

MapLayer LayerOfFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find("river") != std::string::npos ? MapLayer::kRivers : MapLayer::kCoast;
}

std::uint32_t LayerColour(MapLayer layer) {
  SetMapColours();
  return layer == MapLayer::kRivers ? RiverColour : CoastColour;
}

GeoRegion DefaultPictureRegion(const std::vector<PictureFile>& files) {
  GeoRegion region;
  for (const PictureFile& file : files) {
    const LineSetFigures& figures = file.check->figures;
    if (figures.hasExtent) {
      region.west = std::clamp(std::min(region.west, figures.minX), -360.0, -180.0);
      region.east = std::clamp(std::max(region.east, figures.maxX), 180.0, 360.0);
    }
  }
  return region;
}

std::uint32_t CostColour(double fraction) {
  struct Stop {
    double at;
    double r, g, b;
  };
  // clang-format off
  static constexpr Stop kStops[] = {
      {0.00, 20, 11, 52}, {0.25, 120, 28, 109}, {0.50, 187, 55, 84}, {0.75, 249, 142, 9}, {1.00, 252, 255, 164},
  };
  // clang-format on
  const double t = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
  std::size_t i = 1;
  while (i + 1 < std::size(kStops) && t > kStops[i].at) {
    ++i;
  }
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const double f = (t - a.at) / (b.at - a.at);
  const auto channel = [f](double from, double to) {
    return static_cast<std::uint32_t>(std::lround(from + (to - from) * f));
  };
  return (channel(a.r, b.r) << 16) | (channel(a.g, b.g) << 8) | channel(a.b, b.b);
}

RgbImage DrawLinePicture(const std::vector<PictureFile>& files, const PictureRequest& request,
                         const RebuildCostModel* model, PictureSummary& summary, std::string& error) {
  const PictureFrame frame(request.regionGiven ? request.region : DefaultPictureRegion(files), request.width);
  RgbImage image(frame.width(), frame.height(), 0u);
  summary = PictureSummary{};
  summary.region = frame.region();
  summary.width = frame.width();
  summary.height = frame.height();

  CostLayers costs;
  if (request.cost && model != nullptr && !files.empty()) {
    for (const PictureFile& file : files) {
      costs.grids.push_back(std::make_unique<CellCostGrid>(*file.check, *model));
      if (!costs.grids.back()->ok()) {
        error = "the cost model's grid (cells of " + Show(model->gridCellDeg, 6) + " degrees, views reaching " +
                Show(model->viewHalfWidthDeg, 6) + ") has too many cells to draw";
        return RgbImage();
      }
    }
    const CellCostGrid& grid = *costs.grids.front();
    bool any = false;
    for (std::int64_t i = 0; i < grid.columns(); ++i) {
      for (std::int64_t j = 0; j < grid.rows(); ++j) {
        const double cost = costs.At(grid.firstColumn() + i, grid.firstRow() + j);
        if (!any || cost > summary.dearestNs) {
          any = true;
          summary.dearestNs = cost;
          summary.dearestLongitude = -180.0 + static_cast<double>(grid.firstColumn() + i) * model->gridCellDeg;
          summary.dearestLatitude = -90.0 + static_cast<double>(grid.firstRow() + j) * model->gridCellDeg;
        }
      }
    }
    summary.costShown = true;
    summary.scaleTopNs = std::max(summary.dearestNs, model->frameBudgetMs * 1.0e6);
    if (!(summary.scaleTopNs > 0.0)) {
      summary.scaleTopNs = 1.0;
    }
    ShadeCells(image, frame, costs, summary.scaleTopNs);
  }

  const GeoRegion& region = frame.region();
  if (region.west < -180.0 || region.east > 180.0 || region.south < -90.0 || region.north > 90.0) {
    DrawGeoBox(image, frame, -180.0, -90.0, 180.0, 90.0, kGlobeFrameColour);
  }
  for (const PictureFile& file : files) {
    const LineSetFigures& figures = file.check->figures;
    if (figures.hasExtent) {
      DrawGeoBox(image, frame, figures.minX, figures.minY, figures.maxX, figures.maxY, Darker(LayerColour(file.layer)));
    }
  }
  for (const PictureFile& file : files) {
    DrawFileLines(image, frame, file, request.chunks);
  }
  if (summary.costShown) {
    const std::int32_t markedX =
        MarkCell(image, frame, summary.dearestLongitude, summary.dearestLatitude, model->gridCellDeg);
    DrawLegend(image, summary.scaleTopNs, model->frameBudgetMs, markedX);
  }
  return image;
}
