/*
 * Paints the picture in layers, where what comes later covers what came before: the cost shading
 * over the whole image, the globe's frame and the files' extents, the polylines, the mark on the
 * dearest cell, and the legend last. PictureFrame turns degrees into pixels for all of these, and
 * RgbImage::Set leaves out what falls off the image. The cost pass must come first, as it finds
 * the dearest cell and the top of the scale that the shading, the mark and the legend share
 * through the summary.
 */
#include "line_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cell_cost_grid.h"
#include "legend_text.h"
#include "link/map_colours.h"
#include "polyline_drawing.h"

namespace linesetcheck {

using tolvern_host::RgbImage;

namespace {

// The globe's frame and the files' extents: magenta, full red and blue
// without green, which no line of data has (the layer, chunk and copy
// colours all have green of 38 or more) and no cost shade comes near (none
// has both red and blue above 170), in dashes, which no line of data has.
constexpr std::uint32_t kOutlineColour = 0xFF00FFu;
constexpr Dashes kGlobeFrameDashes{8, 4};
constexpr Dashes kExtentDashes{2, 3};
constexpr std::uint32_t kBoxColour = 0x505050u;  // the legend's own frame
constexpr std::uint32_t kMarkColour = 0xFFFFFFu;
constexpr std::uint32_t kLegendTextColour = 0xE0E0E0u;

// Text beyond 63 characters is cut off by snprintf, so a huge value loses its last digits and does
// not overrun the buffer.
std::string Show(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Needs file.lines set. A shifted copy is lightened from whichever colour was chosen, so in chunk
// mode it still shows its chunk.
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

// x1 and y1 are left out here, while OutlineRectangle draws on them; a frame around the same area
// therefore takes x1 - 1 and y1 - 1.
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
  // One grid per file, in the files' order and all from the same model; At relies on a column and
  // row meaning the same cell in each of them.
  std::vector<std::unique_ptr<CellCostGrid>> grids;

  double At(std::int64_t column, std::int64_t row) const {
    double sum = 0.0;
    for (const auto& grid : grids) {
      sum += grid->CostNs(column, row);
    }
    return sum;
  }
};

// Needs at least one grid and a scaleTopNs above 0, which DrawLinePicture sees to. It sets all the
// pixels of the image, so anything drawn earlier would be lost.
void ShadeCells(RgbImage& image, const PictureFrame& frame, const CostLayers& costs, double scaleTopNs) {
  const CellCostGrid& grid = *costs.grids.front();
  // A pixel's longitude depends on x alone, so the columns are looked up once and reused for all
  // the rows of the image.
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

// Marks the cell when any of it lies on the picture; false, with nothing
// drawn, when none does. `markedX` is then the column at its middle.
bool MarkCell(RgbImage& image, const PictureFrame& frame, double west, double south, double cellDeg,
              std::int32_t& markedX) {
  const double left = frame.X(west);
  const double right = frame.X(west + cellDeg);
  // Pixel rows count downward from the north, so the cell's northern edge gives the smaller y.
  const double top = frame.Y(south + cellDeg);
  const double bottom = frame.Y(south);
  // Written as a negated test so that a NaN edge also counts as off the picture; a cell that only
  // touches the border does too.
  if (!(right > 0.0 && left < frame.width() && bottom > 0.0 && top < frame.height())) {
    return false;
  }
  // Within a pixel of the picture, so that the outline's corners stay in
  // reach of int32 and the parts off the picture are left out by Set.
  const auto pixel = [](double value, double size, bool up) {
    const double kept = std::clamp(value, -1.0, size + 1.0);
    return static_cast<std::int32_t>(up ? std::ceil(kept) : std::floor(kept));
  };
  // Edges round outward, so a cell thinner than a pixel still covers one: 100.2 to 100.6 becomes
  // 100 to 101.
  std::int32_t x0 = pixel(left, frame.width(), false);
  std::int32_t x1 = pixel(right, frame.width(), true);
  std::int32_t y0 = pixel(top, frame.height(), false);
  std::int32_t y1 = pixel(bottom, frame.height(), true);
  // At least a square of 15 pixels around the cell, so a small cell is seen.
  constexpr std::int32_t kLeast = 15;
  if (x1 - x0 < kLeast) {
    // Widened about its middle: 100 to 104 has its middle at 102 and becomes 95 to 109.
    const std::int32_t middle = (x0 + x1) / 2;
    x0 = middle - kLeast / 2;
    x1 = middle + kLeast / 2;
  }
  if (y1 - y0 < kLeast) {
    const std::int32_t middle = (y0 + y1) / 2;
    y0 = middle - kLeast / 2;
    y1 = middle + kLeast / 2;
  }
  // The white outline runs just outside the cell and leaves its shade visible; the black one
  // around it sets the white off from pale neighbours.
  OutlineRectangle(image, x0 - 1, y0 - 1, x1, y1, kMarkColour);
  OutlineRectangle(image, x0 - 2, y0 - 2, x1 + 1, y1 + 1, 0u);
  markedX = (x0 + x1) / 2;
  return true;
}

// A line of the legend: a sample of a line drawn as the picture draws it,
// and what it is.
struct KeyLine {
  // Drawn in the legend's font, so lower-case letters, digits and its few signs only.
  std::string label;
  std::uint32_t colour;
  Dashes dashes;
};

// The cost map's scale: the colour bar from 0 to `topNs`, the frame budget
// marked on it.
struct CostScale {
  // Nanoseconds here and milliseconds below: comparing the two takes the factor 1.0e6.
  double topNs;
  double budgetMs;
};

// The legend, bottom left, or bottom right when `onRight`: the key lines,
// then the cost map's scale when there is one. Left out on a picture too
// small to hold it.
void DrawLegend(RgbImage& image, const std::vector<KeyLine>& keys, const CostScale* cost, bool onRight) {
  const std::int32_t scale = image.width >= 1024 ? 2 : 1;
  const std::int32_t text = LegendTextHeight(scale);
  const std::int32_t gap = 3 * scale;
  const std::int32_t sample = 16 * scale;
  std::int32_t width = 0;
  for (const KeyLine& key : keys) {
    // At scale 2 "extent of the file" needs 32 for the sample, 12 for the gaps and 144 for its 18
    // characters, 188 in all.
    width = std::max(width, sample + 2 * gap + LegendTextWidth(key.label, scale));
  }
  const std::int32_t barHeight = 6 * scale;
  const std::int32_t barWidth = std::min(200 * scale, image.width - 20 * scale);
  if (cost != nullptr) {
    width = std::max(width, barWidth);
  }
  const std::int32_t keysHeight = static_cast<std::int32_t>(keys.size()) * (text + gap);
  // Title, bar and labels, with a gap after each. At scale 2 that is 50, and with two key lines of
  // 16 and the first gap the box is 88 high.
  const std::int32_t costHeight = cost != nullptr ? text + gap + barHeight + gap + text + gap : 0;
  const std::int32_t boxHeight = gap + keysHeight + costHeight;
  if (keys.empty() && cost == nullptr) {
    return;
  }
  // The margin is 10 x scale on each side. On a very narrow image barWidth can be negative, which
  // the test against 40 also catches before anything is drawn.
  if (width > image.width - 20 * scale || (cost != nullptr && barWidth < 40) ||
      image.height < boxHeight + 20 * scale) {
    return;
  }
  const std::int32_t left = onRight ? image.width - 10 * scale - width : 10 * scale;
  const std::int32_t top = image.height - 10 * scale - boxHeight;
  FillRectangle(image, left - gap, top, left + width + gap, top + boxHeight, 0u);
  OutlineRectangle(image, left - gap, top, left + width + gap - 1, top + boxHeight - 1, kBoxColour);
  std::int32_t y = top + gap;
  for (const KeyLine& key : keys) {
    const std::int32_t period = key.dashes.on + key.dashes.off;
    const std::int32_t middle = y + text / 2;
    for (std::int32_t x = 0; x < sample; ++x) {
      if (x % period < key.dashes.on) {
        image.Set(left + x, middle, key.colour);
      }
    }
    DrawLegendText(image, left + sample + 2 * gap, y, key.label, scale, kLegendTextColour);
    y += text + gap;
  }
  if (cost == nullptr) {
    return;
  }
  DrawLegendText(image, left, y, "slowest rebuild step per view cell in ms", scale, kLegendTextColour);
  const std::int32_t barTop = y + text + gap;
  for (std::int32_t x = 0; x < barWidth; ++x) {
    // The colour is taken at the middle of the pixel column, so the bar's ends lie half a pixel
    // inside 0 and 1.
    FillRectangle(image, left + x, barTop, left + x + 1, barTop + barHeight,
                  CostColour((x + 0.5) / static_cast<double>(barWidth)));
  }
  const std::int32_t labels = barTop + barHeight + gap;
  DrawLegendText(image, left, labels, "0", scale, kLegendTextColour);
  const auto rightAligned = [&](const std::string& label, std::uint32_t colour) {
    // Adding scale makes up for the blank column that the text width counts, so the last glyph
    // ends flush with the bar.
    DrawLegendText(image, left + barWidth - LegendTextWidth(label, scale) + scale, labels, label, scale, colour);
  };
  const double budgetMs = cost->budgetMs;
  const bool budgetShown = budgetMs > 0.0;
  // A budget of 2 ms on a scale up to 8.0e6 ns gives 0.25, which is column 100 of a bar 400 wide.
  const double budgetFraction = budgetShown ? std::min(budgetMs * 1.0e6 / cost->topNs, 1.0) : 0.0;
  if (budgetShown) {
    // A fraction of 1 would land one column past the bar, hence the limit of barWidth - 1.
    const std::int32_t x = left + std::min(static_cast<std::int32_t>(budgetFraction * barWidth), barWidth - 1);
    FillRectangle(image, x, barTop - scale, x + scale, barTop + barHeight + scale, kMarkColour);
  }
  // The budget at the top of the scale is the scale's only other label.
  if (budgetShown && budgetFraction >= 1.0) {
    rightAligned("budget " + Show(budgetMs, 3), kMarkColour);
    return;
  }
  const std::string topLabel = Show(cost->topNs / 1.0e6, 3);
  rightAligned(topLabel, kLegendTextColour);
  if (budgetShown) {
    const std::string budget = "budget " + Show(budgetMs, 3);
    const std::int32_t x = left + static_cast<std::int32_t>(budgetFraction * barWidth);
    const std::int32_t lowest = left + LegendTextWidth("0 ", scale);
    const std::int32_t highest = left + barWidth - LegendTextWidth(topLabel + " " + budget, scale);
    // Centred under its mark, but kept clear of the "0" and the top label. With a bar of 400,
    // scale 2, a budget of 2.000 and a top of 8.000, the limits are 16 and 256 and the label
    // starts at 52. On a narrow bar highest can fall below lowest; std::clamp does not allow that,
    // while this order of max and min then yields lowest.
    DrawLegendText(image, std::max(lowest, std::min(x - LegendTextWidth(budget, scale) / 2, highest)), labels, budget,
                   scale, kMarkColour);
  }
}

}  // namespace

// Both kinds of slash end a folder, and case matters: "rivers/europe.txt" and "River.txt" are both
// taken as coast.
MapLayer LayerOfFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find("river") != std::string::npos ? MapLayer::kRivers : MapLayer::kCoast;
}

std::uint32_t LayerColour(MapLayer layer) {
  // Must come before the two colours are read.
  SetMapColours();
  return layer == MapLayer::kRivers ? RiverColour : CoastColour;
}

GeoRegion DefaultPictureRegion(const std::vector<PictureFile>& files) {
  GeoRegion region;
  for (const PictureFile& file : files) {
    const LineSetFigures& figures = file.check->figures;
    if (figures.hasExtent) {
      // The clamps only ever widen: the west edge stays within -360..-180 and the east edge within
      // 180..360. From the whole globe, an extent of -200 to 170 gives -200 to 180. Latitudes are
      // not changed, and a file without an extent adds nothing.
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
  // Looks for the first stop at or above t, ending at the last one. For 0.6 that is the stop at
  // 0.75, so f is 0.4 between it and 0.50, and the colour is 212, 90, 54. A fraction that is not
  // finite has already become 1, the dearest colour.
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

// Needs check and lines set in the files. `error` is written only on failure and not cleared on
// success, so the caller passes it in empty.
RgbImage DrawLinePicture(const std::vector<PictureFile>& files, const PictureRequest& request,
                         const RebuildCostModel* model, PictureSummary& summary, std::string& error) {
  const PictureFrame frame(request.regionGiven ? request.region : DefaultPictureRegion(files), request.width);
  // Tested before the image is made, so a refused size costs no memory; `summary` is then left as
  // it was passed in.
  if (frame.pixels() > PictureFrame::kMostPixelsInAll) {
    error = "a picture of " + std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
            " pixels is more than the " + std::to_string(PictureFrame::kMostPixelsInAll >> 20) +
            " Mi pixels a picture may have (about 9 bytes a pixel while it is drawn and written); give a smaller "
            "--width or --region";
    return RgbImage();
  }
  RgbImage image(frame.width(), frame.height(), 0u);
  summary = PictureSummary{};
  summary.region = frame.region();
  summary.width = frame.width();
  summary.height = frame.height();

  CostLayers costs;
  // With no model or no files the shading is skipped, and costShown stays false for the mark and
  // the legend below.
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
        // The first cell is taken whatever its cost, so a place is set even when all costs are 0.
        // Among equal costs the first one met stays: the lowest column, then the lowest row.
        if (!any || cost > summary.dearestNs) {
          any = true;
          summary.dearestNs = cost;
          // Cell (0, 0) has its corner at -180, -90; with cells of 0.5 degrees, column 10 starts
          // at -175.
          summary.dearestLongitude = -180.0 + static_cast<double>(grid.firstColumn() + i) * model->gridCellDeg;
          summary.dearestLatitude = -90.0 + static_cast<double>(grid.firstRow() + j) * model->gridCellDeg;
        }
      }
    }
    summary.costShown = true;
    // The scale reaches at least the budget, so the budget's mark fits on the bar: a dearest cell
    // of 3.2e6 ns under a budget of 5 ms gives 5.0e6. When neither is above 0, the 1.0 keeps the
    // divisions by the top from dividing by 0.
    summary.scaleTopNs = std::max(summary.dearestNs, model->frameBudgetMs * 1.0e6);
    if (!(summary.scaleTopNs > 0.0)) {
      summary.scaleTopNs = 1.0;
    }
    ShadeCells(image, frame, costs, summary.scaleTopNs);
  }

  const GeoRegion& region = frame.region();
  std::vector<KeyLine> keys;
  // A region that ends exactly at the globe's edges gets no frame and no key line.
  if (region.west < -180.0 || region.east > 180.0 || region.south < -90.0 || region.north > 90.0) {
    DrawGeoBox(image, frame, -180.0, -90.0, 180.0, 90.0, kOutlineColour, kGlobeFrameDashes);
    keys.push_back(KeyLine{"globe frame at -180 and 180", kOutlineColour, kGlobeFrameDashes});
  }
  bool extentDrawn = false;
  for (const PictureFile& file : files) {
    const LineSetFigures& figures = file.check->figures;
    if (figures.hasExtent) {
      DrawGeoBox(image, frame, figures.minX, figures.minY, figures.maxX, figures.maxY, kOutlineColour, kExtentDashes);
      extentDrawn = true;
    }
  }
  // The boxes share one colour and dash pattern, so a single key line stands for them all.
  if (extentDrawn) {
    keys.push_back(KeyLine{files.size() == 1 ? "extent of the file" : "extent of each file", kOutlineColour,
                           kExtentDashes});
  }
  for (const PictureFile& file : files) {
    DrawFileLines(image, frame, file, request.chunks);
  }
  std::int32_t markedX = 0;
  if (summary.costShown) {
    summary.dearestMarked =
        MarkCell(image, frame, summary.dearestLongitude, summary.dearestLatitude, model->gridCellDeg, markedX);
    const CostScale scale{summary.scaleTopNs, model->frameBudgetMs};
    DrawLegend(image, keys, &scale, summary.dearestMarked && markedX < image.width / 2);
  } else {
    DrawLegend(image, keys, nullptr, false);
  }
  return image;
}

}  // namespace linesetcheck
