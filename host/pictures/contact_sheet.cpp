#include "image_writers.h"

namespace tolvern_host {

RgbImage MakeContactSheet(const std::vector<const RgbImage*>& images, std::int32_t columns, std::int32_t gap,
                          std::uint32_t background) {
  if (images.empty()) {
    return RgbImage{};
  }
  if (columns < 1) columns = 1;
  if (gap < 0) gap = 0;
  std::int32_t cellWidth = 0;
  std::int32_t cellHeight = 0;
  for (const RgbImage* image : images) {
    if (image->width > cellWidth) cellWidth = image->width;
    if (image->height > cellHeight) cellHeight = image->height;
  }
  auto count = static_cast<std::int32_t>(images.size());
  std::int32_t used = count < columns ? count : columns;
  std::int32_t rows = (count + columns - 1) / columns;
  RgbImage sheet(gap + used * (cellWidth + gap), gap + rows * (cellHeight + gap), background);
  for (std::int32_t i = 0; i < count; ++i) {
    const RgbImage& image = *images[static_cast<std::size_t>(i)];
    std::int32_t left = gap + (i % columns) * (cellWidth + gap);
    std::int32_t top = gap + (i / columns) * (cellHeight + gap);
    for (std::int32_t y = 0; y < image.height; ++y) {
      for (std::int32_t x = 0; x < image.width; ++x) {
        sheet.set(left + x, top + y, image.at(x, y));
      }
    }
  }
  return sheet;
}

}  // namespace tolvern_host
