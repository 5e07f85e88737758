/*
 * Builds pictures from a fill colour or a canvas, and reads and writes single pixels; pixels is
 * made with exactly width * height words, so a point inside the bounds has a valid index.
 */
#include "rgb_image.h"

#include <cstddef>

namespace tolvern_host {

// Sizes below zero become zero. pixels is sized from the members, not the arguments, which works
// because width and height are declared before it.
RgbImage::RgbImage(std::int32_t w, std::int32_t h, std::uint32_t fill)
    : width(w > 0 ? w : 0),
      height(h > 0 ? h : 0),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

RgbImage RgbImage::CopyOf(const Canvas& canvas) {
  if (canvas.pixels == nullptr || canvas.pitch < canvas.width) {
    return RgbImage(canvas.width, canvas.height);
  }
  RgbImage image;
  image.width = canvas.width > 0 ? canvas.width : 0;
  image.height = canvas.height > 0 ? canvas.height : 0;
  const auto width = static_cast<std::size_t>(image.width);
  image.pixels.reserve(width * static_cast<std::size_t>(image.height));
  for (std::int32_t y = 0; y < image.height; ++y) {
    // pitch counts words, not bytes, and includes the padding that the copy leaves out.
    const std::uint32_t* const row = canvas.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch);
    image.pixels.insert(image.pixels.end(), row, row + width);
  }
  return image;
}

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
