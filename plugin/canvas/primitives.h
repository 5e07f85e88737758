// Drawing primitives on the host's canvas: clear, pixel, line, rectangle,
// circle. Coordinates are whole pixels, x to the right, y downwards, (0, 0)
// the top-left pixel. None of them keeps state or reports anything.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

// Sets all pitch x height words to 0, the padding beyond `width` included.
// A canvas that is not usable (see canvas_usable.h: null pixels, no pixel,
// pitch below width, a size beyond the address space) is left alone.
void ClearCanvas(const Canvas& canvas);

// Writes one pixel if (x, y) lies inside a usable canvas; otherwise nothing.
void PutPixel(const Canvas& canvas, std::int32_t x, std::int32_t y, Colour colour);

// Writes max(|x1 - x0|, |y1 - y0|) + 1 pixels from the end with the smaller y
// (from (x0, y0) when both have the same y) to the other; pixel k after the
// start lies floor(((k + 1) x minor - 1) / major) pixels away from the start
// along the minor axis (0 when the minor extent is 0).
//
// The loop tests nothing: the caller guarantees a usable canvas and both end
// points inside it, 0 <= x < width and 0 <= y < height; every pixel then lies
// in the rectangle spanned by the ends, so inside the canvas. A caller whose
// ends or canvas may break that rule draws with DrawLineClipped
// (clipped_line.h), which writes the same pixels where they fall inside.
void DrawLine(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour);

// The outline of the rectangle with corners (x0, y0) and (x1, y1) as four
// DrawLine calls: the edges at y0, x1, y1, x0, in that order. The corners are
// not reordered. Same rule as DrawLine: both corners inside a usable canvas.
void DrawRect(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour);

// PutPixel at (cx + a, cy + b), (cx - a, cy + b), (cx + a, cy - b),
// (cx - a, cy - b), (cx + b, cy + a), (cx - b, cy + a), (cx + b, cy - a),
// (cx - b, cy - a), in that order. Sums beyond 32 bits simply lie outside.
void PlotCircleOctants(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                       Colour colour);

// A midpoint circle around (cx, cy); every point goes through the pixel test,
// so the circle may lie anywhere and only its part inside the canvas is
// drawn. A radius of 0 or below draws nothing.
void DrawCircle(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour);
