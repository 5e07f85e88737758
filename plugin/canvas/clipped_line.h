// DrawLine for callers whose end points may lie anywhere.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

// Writes exactly those pixels of DrawLine's pixel sequence from (x0, y0) to
// (x1, y1) that fall inside the canvas, and nothing else: any end points in
// the 32-bit range, any canvas record (one that is not usable, see
// canvas_usable.h, is left alone). The part of the sequence inside the canvas
// is found once, in closed form, so the cost grows with the pixels written,
// not with the length of the line.
void DrawLineClipped(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     Colour colour);

// DrawRect's four lines, in DrawRect's order, each through DrawLineClipped:
// the outline's pixels that fall inside the canvas, for corners anywhere.
void DrawRectClipped(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     Colour colour);
