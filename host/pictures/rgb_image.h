// A plain picture of 0x00RRGGBB words, row by row without padding: the
// stand-in's copy of a presented canvas and the input of the image writers.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace tolvern_host {

struct RgbImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // width * height words

  RgbImage() = default;
  RgbImage(std::int32_t w, std::int32_t h, std::uint32_t fill = 0);
  // The canvas's pixels, its rows without their padding, copied a row at a
  // time; all 0 when the record has no pixels or a pitch below its width.
  static RgbImage CopyOf(const Canvas& canvas);
  std::uint32_t at(std::int32_t x, std::int32_t y) const;
  void Set(std::int32_t x, std::int32_t y, std::uint32_t colour);  // ignores points outside
};

}  // namespace tolvern_host
