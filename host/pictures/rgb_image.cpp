/*
 * Builds a row-by-row picture and gives bounds-checked access to single pixels; a point outside
 * reads as 0.
 */
#include "rgb_image.h"

#include <cstddef>

namespace tolvern_host {

// pixels is sized from the clamped members, which are declared before it and so set first: -3 by 5
// holds no pixels.
RgbImage::RgbImage(std::int32_t w, std::int32_t h, std::uint32_t fill)
    : width(w > 0 ? w : 0),
      height(h > 0 ? h : 0),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

std::uint32_t RgbImage::at(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return 0;
  }
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

void RgbImage::Set(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return;
  }
  pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
}

}  // namespace tolvern_host
