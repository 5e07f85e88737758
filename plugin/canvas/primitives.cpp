#include "canvas/primitives.h"

#include <algorithm>
#include <cstddef>

#include "canvas/canvas_usable.h"
#include "canvas/line_walk.h"

namespace {

// The pixel test of PutPixel on 64-bit coordinates, so that the circle's
// sums of centre and offset never overflow.
void PutPixelAt(const Canvas& canvas, std::int64_t x, std::int64_t y, Colour colour) {
  if (!CanvasIsUsable(canvas) || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
    return;
  }
  const std::size_t index =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) + static_cast<std::size_t>(x);
  canvas.pixels[index] = colour;
}

}  // namespace

void ClearCanvas(const Canvas& canvas) {
  if (!CanvasIsUsable(canvas)) {
    return;
  }
  std::fill_n(canvas.pixels, CanvasWordCount(canvas), Colour{0});
}

void PutPixel(const Canvas& canvas, std::int32_t x, std::int32_t y, Colour colour) { PutPixelAt(canvas, x, y, colour); }

void DrawLine(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  canvas_detail::WalkLineBetweenInsidePoints(canvas, x0, y0, x1, y1, colour);
}

void DrawRect(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  DrawLine(canvas, x0, y0, x1, y0, colour);
  DrawLine(canvas, x1, y0, x1, y1, colour);
  DrawLine(canvas, x0, y1, x1, y1, colour);
  DrawLine(canvas, x0, y0, x0, y1, colour);
}

void PlotCircleOctants(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                       Colour colour) {
  const std::int64_t x = cx;
  const std::int64_t y = cy;
  PutPixelAt(canvas, x + a, y + b, colour);
  PutPixelAt(canvas, x - a, y + b, colour);
  PutPixelAt(canvas, x + a, y - b, colour);
  PutPixelAt(canvas, x - a, y - b, colour);
  PutPixelAt(canvas, x + b, y + a, colour);
  PutPixelAt(canvas, x - b, y + a, colour);
  PutPixelAt(canvas, x + b, y - a, colour);
  PutPixelAt(canvas, x - b, y - a, colour);
}

void DrawCircle(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour) {
  if (radius <= 0) {
    return;
  }
  // 64 bits: centre plus or minus radius may leave the 32-bit range.
  const std::int64_t r = radius;
  if (cx + r < 0 && cy + r < 0) {
    return;
  }
  if (cx - r > canvas.width && cy - r > canvas.height) {
    return;
  }
  // a <= b <= radius throughout, so both stay 32-bit; the decision value
  // grows with the radius and is kept in 64 bits.
  std::int32_t a = 0;
  std::int32_t b = radius;
  std::int64_t decision = 1 - r;
  PlotCircleOctants(canvas, cx, cy, a, b, colour);
  while (a < b) {
    ++a;
    if (decision < 0) {
      decision += 2 * std::int64_t{a} + 1;
    } else {
      --b;
      decision += 2 * (std::int64_t{a} - b) + 1;
    }
    PlotCircleOctants(canvas, cx, cy, a, b, colour);
  }
}
