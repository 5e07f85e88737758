#include "canvas/clipped_line.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "canvas/canvas_usable.h"
#include "canvas/line_walk.h"

namespace {

// Pixel indices k of the sequence, counted from the start point; empty when
// first > last.
struct StepRange {
  std::int64_t first;
  std::int64_t last;
};

StepRange Intersect(StepRange a, StepRange b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// One coordinate axis of the line: the coordinate start + direction x n
// (direction +1 or -1) must lie in [0, limit).
struct Axis {
  std::int64_t start;
  std::int64_t direction;
  std::int64_t limit;
  std::ptrdiff_t pointerStep;
};

// The values of n for which the axis coordinate lies inside the canvas.
StepRange StepsInside(const Axis& axis) {
  if (axis.direction > 0) {
    return {-axis.start, axis.limit - 1 - axis.start};
  }
  return {axis.start - (axis.limit - 1), axis.start};
}

bool PointInside(const Canvas& canvas, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
}

}  // namespace

void DrawLineClipped(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     Colour colour) {
  if (!CanvasIsUsable(canvas)) {
    return;
  }
  if (PointInside(canvas, x0, y0) && PointInside(canvas, x1, y1)) {
    canvas_detail::WalkLineBetweenInsidePoints(canvas, x0, y0, x1, y1, colour);
    return;
  }
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // Extents of 32-bit coordinates reach 2^32 - 1: 64 bits here, and every
  // product below is of two such extents (or one plus 1), below 2^64.
  const std::int64_t dx = std::int64_t{x1} - x0;
  const auto dy = static_cast<std::uint64_t>(std::int64_t{y1} - y0);
  const std::int64_t sx = dx < 0 ? -1 : 1;
  const auto absDx = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const Axis xAxis{x0, sx, canvas.width, static_cast<std::ptrdiff_t>(sx)};
  const Axis yAxis{y0, 1, canvas.height, static_cast<std::ptrdiff_t>(canvas.pitch)};
  const bool xMajor = absDx > dy;
  const Axis& majorAxis = xMajor ? xAxis : yAxis;
  const Axis& minorAxis = xMajor ? yAxis : xAxis;
  const std::uint64_t major = xMajor ? absDx : dy;
  const std::uint64_t minor = xMajor ? dy : absDx;

  // Pixel k has major offset k and minor offset m_k, the largest whole number
  // strictly below (k + 1) x minor / major (0 when minor is 0), which never
  // decreases with k. So the pixels inside the canvas are one run of k: where
  // the major coordinate is inside, intersected with where m_k is.
  StepRange visible = Intersect({0, static_cast<std::int64_t>(major)}, StepsInside(majorAxis));
  const StepRange offsets = Intersect({0, static_cast<std::int64_t>(minor)}, StepsInside(minorAxis));
  if (offsets.first > offsets.last) {
    return;
  }
  if (minor > 0) {
    // m_k >= j  <=>  (k + 1) x minor > j x major  <=>  k >= floor(j x major / minor).
    // With j <= minor + 1 both quotients stay below 2 x major + 1.
    const auto firstOffset = static_cast<std::uint64_t>(offsets.first);
    const auto pastLastOffset = static_cast<std::uint64_t>(offsets.last) + 1;
    const auto firstStep = static_cast<std::int64_t>(firstOffset * major / minor);
    const auto lastStep = static_cast<std::int64_t>(pastLastOffset * major / minor) - 1;
    visible = Intersect(visible, {firstStep, lastStep});
  }
  if (visible.first > visible.last) {
    return;
  }

  // Minor offset m_k and error value at the entry pixel k, in closed form:
  // stepping from the start accumulates the error
  // e_k = (k + 2) x minor - (m_k + 1) x major, that is
  // r_k - (major - minor) with r_k = ((k + 1) x minor - 1) mod major + 1
  // (r_k = 0 when minor is 0).
  const auto entry = static_cast<std::uint64_t>(visible.first);
  std::uint64_t entryOffset = 0;
  std::uint64_t entryRemainder = 0;
  if (minor > 0) {
    const std::uint64_t scaled = (entry + 1) * minor - 1;
    entryOffset = scaled / major;
    entryRemainder = scaled % major + 1;
  }
  const std::int64_t majorCoordinate = majorAxis.start + majorAxis.direction * visible.first;
  const std::int64_t minorCoordinate = minorAxis.start + minorAxis.direction * static_cast<std::int64_t>(entryOffset);
  const std::int64_t x = xMajor ? majorCoordinate : minorCoordinate;
  const std::int64_t y = xMajor ? minorCoordinate : majorCoordinate;
  std::uint32_t* const start =
      canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch + static_cast<std::ptrdiff_t>(x);
  const auto count = static_cast<std::uint32_t>(visible.last - visible.first + 1);
  const auto entryError = static_cast<std::int64_t>(entryRemainder) - static_cast<std::int64_t>(major - minor);
  if (major <= static_cast<std::uint64_t>(INT32_MAX)) {
    canvas_detail::WalkLine(start, count, majorAxis.pointerStep, minorAxis.pointerStep,
                             static_cast<std::int32_t>(major), static_cast<std::int32_t>(minor),
                             static_cast<std::int32_t>(entryError), colour);
  } else {
    canvas_detail::WalkLine(start, count, majorAxis.pointerStep, minorAxis.pointerStep,
                             static_cast<std::int64_t>(major), static_cast<std::int64_t>(minor), entryError, colour);
  }
}

void DrawRectClipped(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     Colour colour) {
  DrawLineClipped(canvas, x0, y0, x1, y0, colour);
  DrawLineClipped(canvas, x1, y0, x1, y1, colour);
  DrawLineClipped(canvas, x0, y1, x1, y1, colour);
  DrawLineClipped(canvas, x0, y0, x0, y1, colour);
}
