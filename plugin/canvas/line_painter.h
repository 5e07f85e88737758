// Many clipped lines on one canvas, as a map layer draws them.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/canvas_usable.h"
#include "canvas/clipped_line.h"
#include "canvas/line_walk.h"

// DrawLineClipped for every line, with the canvas record tested once rather
// than for each line, and the commonest line of a detailed coast at the
// wider ranges written at once: two ends inside the canvas at most one
// pixel apart on each axis, whose pixels are just its two ends.
class LinePainter {
 public:
  // The pixel memory and pitch are kept by value, so that a loop whose
  // painter stays its own can hold them in registers across the pixels it
  // writes, which could otherwise be the canvas record's own words.
  explicit LinePainter(const Canvas& canvas)
      : canvas_(canvas), pixels_(canvas.pixels), pitch_(canvas.pitch), usable_(CanvasIsUsable(canvas)) {}

  // Whether the canvas can be written; when it cannot, Line writes nothing.
  bool Usable() const { return usable_; }

  // The same pixels as DrawLineClipped(canvas, x0, y0, x1, y1, colour).
  [[gnu::always_inline]] void Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                   Colour colour) const {
    if (!usable_) {
      return;
    }
    if (Inside(x0, y0) && Inside(x1, y1)) {
      LineBetweenInsidePoints(x0, y0, x1, y1, colour);
      return;
    }
    DrawLineClipped(canvas_, x0, y0, x1, y1, colour);
  }

  // Line for a caller that knows the canvas to be usable and both ends to
  // lie inside it.
  [[gnu::always_inline]] void LineBetweenInsidePoints(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                                      std::int32_t y1, Colour colour) const {
    // Inside a usable canvas the differences cannot overflow, and every
    // index y x pitch + x fits in 32 bits.
    if (static_cast<std::uint32_t>(x1 - x0 + 1) <= 2 && static_cast<std::uint32_t>(y1 - y0 + 1) <= 2) {
      PointInside(x0, y0, colour);
      PointInside(x1, y1, colour);
      return;
    }
    canvas_detail::WalkLineBetweenInsidePoints(canvas_, x0, y0, x1, y1, colour);
  }

  // The one pixel of the line from (x, y) to itself, for a caller that
  // knows the canvas to be usable and the point to lie inside it.
  [[gnu::always_inline]] void PointInside(std::int32_t x, std::int32_t y, Colour colour) const {
    pixels_[y * pitch_ + x] = colour;
  }

  // The same for the pixel at `index`, y x pitch + x of such a point.
  [[gnu::always_inline]] void PixelInside(std::int32_t index, Colour colour) const { pixels_[index] = colour; }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < canvas_.width && y < canvas_.height;
  }

  const Canvas& canvas_;
  std::uint32_t* pixels_;
  std::int32_t pitch_;
  bool usable_;
};
