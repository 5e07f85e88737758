/*
 * Lays images out in a grid of equal cells, row by row, with a gap around each cell and optional
 * text under each image. The plain version wraps its images as panels without labels and passes no
 * font, so both kinds share one layout. A first pass over the panels finds the largest image size
 * and the longest label, which fix the cell size; a second pass copies the pixels and draws the
 * text.
 */
#include "image_writers.h"

namespace tolvern_host {

RgbImage MakeContactSheet(const std::vector<const RgbImage*>& images, std::int32_t columns, std::int32_t gap,
                          std::uint32_t background) {
  std::vector<SheetPanel> panels;
  for (const RgbImage* image : images) {
    panels.push_back(SheetPanel{image, {}});
  }
  return MakeLabelledContactSheet(panels, columns, gap, nullptr, background);
}

RgbImage MakeLabelledContactSheet(const std::vector<SheetPanel>& panels, std::int32_t columns, std::int32_t gap,
                                  const BitmapFont* font, std::uint32_t background, std::uint32_t textColour) {
  if (panels.empty()) {
    return RgbImage{};
  }
  if (columns < 1) columns = 1;
  if (gap < 0) gap = 0;
  const bool labelled = font != nullptr && font->loaded();
  std::int32_t cellWidth = 0;
  std::int32_t imageHeight = 0;
  std::int32_t labelLines = 0;
  // Each panel's image pointer must not be null; it is followed here and again when copying.
  for (const SheetPanel& panel : panels) {
    if (panel.image->width > cellWidth) cellWidth = panel.image->width;
    if (panel.image->height > imageHeight) imageHeight = panel.image->height;
    if (labelled && static_cast<std::int32_t>(panel.label.size()) > labelLines) {
      labelLines = static_cast<std::int32_t>(panel.label.size());
    }
  }
  // The label sits under its image, one font row per line, a gap above it.
  const std::int32_t labelHeight = labelLines > 0 ? gap + labelLines * font->glyphHeight() : 0;
  const std::int32_t cellHeight = imageHeight + labelHeight;
  auto count = static_cast<std::int32_t>(panels.size());
  // The sheet is no wider than its filled columns: 5 panels in 3 columns use 3 columns and (5 + 2)
  // / 3 = 2 rows, but 2 panels use only 2 columns. With gap 4 and cells 100 wide, 3 columns make 4
  // + 3 * 104 = 316 pixels.
  std::int32_t used = count < columns ? count : columns;
  std::int32_t rows = (count + columns - 1) / columns;
  RgbImage sheet(gap + used * (cellWidth + gap), gap + rows * (cellHeight + gap), background);
  const Canvas target{sheet.pixels.data(), sheet.width, sheet.height, sheet.width};
  for (std::int32_t i = 0; i < count; ++i) {
    const SheetPanel& panel = panels[static_cast<std::size_t>(i)];
    std::int32_t left = gap + (i % columns) * (cellWidth + gap);
    std::int32_t top = gap + (i / columns) * (cellHeight + gap);
    for (std::int32_t y = 0; y < panel.image->height; ++y) {
      for (std::int32_t x = 0; x < panel.image->width; ++x) {
        sheet.Set(left + x, top + y, panel.image->at(x, y));
      }
    }
    if (labelLines > 0) {
      // Measured from the tallest image, not this panel's own, so the labels of one row line up.
      std::int32_t lineTop = top + imageHeight + gap;
      for (const std::string& line : panel.label) {
        font->Draw(target, left, lineTop, textColour, line);
        lineTop += font->glyphHeight();
      }
    }
  }
  return sheet;
}

}  // namespace tolvern_host
