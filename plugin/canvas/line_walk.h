// The pixel loop shared by DrawLine and DrawLineClipped. Internal to the
// canvas library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "canvas/canvas.h"

namespace canvas_detail {

// Writes `count` (>= 1) pixels of a line, the first at `pixel`, with no test
// of any kind: the caller has worked out that all of them lie inside the
// pixel memory.
//
// `major` and `minor` are the line's extents along its major and minor axis
// (0 <= minor <= major), `majorStep` and `minorStep` the pointer steps of one
// pixel along them, and `error` the line's error value at the first pixel.
// After each pixel, a positive error moves the next pixel diagonally and
// drops by major - minor; otherwise the next pixel is the neighbour along
// the major axis and the error rises by minor. The error thus stays within
// [minor - major, minor], so `Error` needs only to hold the major extent:
// 32 bits for every line up to 2^31 - 1 pixels long, 64 bits beyond.
//
// The last pixel is written without stepping past it, so the pointer never
// leaves the pixel memory.
template <typename Error>
inline void WalkLine(std::uint32_t* pixel, std::uint32_t count, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
                      Error major, Error minor, Error error, Colour colour) {
  const std::ptrdiff_t diagonalStep = majorStep + minorStep;
  const Error diagonalChange = minor - major;
  *pixel = colour;
  for (std::uint32_t remaining = count - 1; remaining != 0; --remaining) {
    if (error > 0) {
      pixel += diagonalStep;
      error += diagonalChange;
    } else {
      pixel += majorStep;
      error += minor;
    }
    *pixel = colour;
  }
}

// DrawLine's body: a line whose two ends lie inside a usable canvas.
inline void WalkLineBetweenInsidePoints(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                         std::int32_t y1, Colour colour) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // Both ends inside the canvas: neither difference overflows, and the
  // starting error 2 x minor - major is formed without overflow as
  // minor - (major - minor).
  const std::int32_t dy = y1 - y0;
  std::int32_t dx = x1 - x0;
  std::ptrdiff_t sx = 1;
  if (dx < 0) {
    dx = -dx;
    sx = -1;
  }
  const std::ptrdiff_t pitch = canvas.pitch;
  std::uint32_t* const start = canvas.pixels + static_cast<std::ptrdiff_t>(y0) * pitch + x0;
  if (dx > dy) {
    WalkLine(start, static_cast<std::uint32_t>(dx) + 1, sx, pitch, dx, dy, dy - (dx - dy), colour);
  } else {
    WalkLine(start, static_cast<std::uint32_t>(dy) + 1, pitch, sx, dy, dx, dx - (dy - dx), colour);
  }
}

}  // namespace canvas_detail
