// The inner loop shared by DrawLine and DrawLineClipped. Internal to the
// canvas library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"

namespace canvas_detail {

// Writes `count` (>= 1) pixels of a line, the first at `pixel`, with no
// test of any kind: the caller has worked out that all of them lie inside
// the pixel memory.
//
// `major` and `minor` are the line's extents along its major and minor axis
// (minor <= major), `majorStep` and `minorStep` the pointer steps of one
// pixel along them. The line's error value e, which starts at
// 2 x minor - major, drops by `major` when the minor coordinate steps and
// rises by `minor` at every pixel, stays within [minor - major, minor]; it
// is carried here as `error` = e - (minor - major), within [0, major], so
// that extents up to 2^32 - 1 fit 32 unsigned bits, and e > 0 becomes
// error > major - minor. Unsigned wrap-around in the two updates is intended:
// their sum is back in range.
//
// The last pixel is written without stepping past it, so the pointer never
// leaves the pixel memory.
inline void TraceLine(std::uint32_t* pixel, std::uint32_t count, std::ptrdiff_t majorStep,
                      std::ptrdiff_t minorStep, std::uint32_t major, std::uint32_t minor,
                      std::uint32_t error, Colour colour) {
  const std::uint32_t threshold = major - minor;
  *pixel = colour;
  for (std::uint32_t remaining = count - 1; remaining != 0; --remaining) {
    if (error > threshold) {
      pixel += minorStep;
      error -= major;
    }
    error += minor;
    pixel += majorStep;
    *pixel = colour;
  }
}

}  // namespace canvas_detail
