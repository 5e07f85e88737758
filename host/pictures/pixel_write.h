// The stand-in's one way of writing a pixel into a canvas it was handed:
// bounds-checked against the record's width and height, nothing written
// when the record has no pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"

namespace tolvern_host {

inline void WriteCanvasPixel(const Canvas& canvas, std::int64_t x, std::int64_t y, std::uint32_t colour) {
  if (canvas.pixels == nullptr || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height ||
      canvas.pitch < canvas.width) {
    return;
  }
  std::size_t index =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) + static_cast<std::size_t>(x);
  canvas.pixels[index] = colour;
}

}  // namespace tolvern_host
