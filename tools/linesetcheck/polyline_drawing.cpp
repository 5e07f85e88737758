/*
 * Draws segments, polylines and box outlines given in degrees, and computes the colours for them.
 * Polylines and boxes are broken into edges for DrawGeoSegment, which converts through the frame,
 * clips, and then steps over whole pixels. Clipping comes first, so the stepping loop writes
 * without a bounds test. That holds only while the image has the frame's width and height, since
 * positions are limited by the frame but indexed by the image's width.
 */
#include "polyline_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace linesetcheck {

namespace {

// Cuts the segment (x0, y0)-(x1, y1) to [0, width] x [0, height]; false
// when nothing of it is left.
bool ClipToPicture(double& x0, double& y0, double& x1, double& y1, double width, double height) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  double enter = 0.0;
  double leave = 1.0;
  // Liang-Barsky clipping: for the left, right, top and bottom edges in turn, the line is inside
  // where t * p <= q. With x from -10 to 10 and width 5, the left edge gives enter 0.5 and the
  // right edge leave 0.75, so x is cut to 0 through 5.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, width - x0, y0, height - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge, so there is no crossing to divide for: the segment is either wholly
    // outside it or not limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) {
        return false;
      }
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  if (enter > leave) {
    return false;
  }
  // The new start is kept aside because the new end is still computed from the old x0 and y0.
  const double startX = x0 + enter * dx;
  const double startY = y0 + enter * dy;
  x1 = x0 + leave * dx;
  y1 = y0 + leave * dy;
  x0 = startX;
  y0 = startY;
  return true;
}

// The pixel that holds `value`, a coordinate that clipping has put within
// [0, size] give or take rounding: compared before it is converted, so that
// truncation is floor on what is left and no library call is made.
std::int32_t PixelWithin(double value, std::int32_t size) {
  // The negated test also sends NaN to 0 before it can reach the conversion.
  if (!(value > 0.0)) {
    return 0;
  }
  if (value >= static_cast<double>(size)) {
    return size - 1;
  }
  return static_cast<std::int32_t>(value);
}

// Averages each 8-bit channel separately so that no carry spills into its neighbour. Halves round
// down: black mixed with white gives 0x7F7F7F.
std::uint32_t Mix(std::uint32_t colour, std::uint32_t toward) {
  std::uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t a = (colour >> shift) & 0xFFu;
    const std::uint32_t b = (toward >> shift) & 0xFFu;
    mixed |= ((a + b) / 2) << shift;
  }
  return mixed;
}

}  // namespace

void DrawGeoSegment(RgbImage& image, const PictureFrame& frame, GeoPoint a, GeoPoint b, std::uint32_t colour,
                    Dashes dashes) {
  double x0 = frame.X(a.x);
  double y0 = frame.Y(a.y);
  double x1 = frame.X(b.x);
  double y1 = frame.Y(b.y);
  // Testing the differences catches a NaN or infinite end and also a subtraction that overflows,
  // which clipping could not handle.
  if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
    return;
  }
  if (!ClipToPicture(x0, y0, x1, y1, frame.width(), frame.height())) {
    return;
  }
  std::int32_t x = PixelWithin(x0, frame.width());
  std::int32_t y = PixelWithin(y0, frame.height());
  const std::int32_t endX = PixelWithin(x1, frame.width());
  const std::int32_t endY = PixelWithin(y1, frame.height());
  const std::int32_t dx = std::abs(endX - x);
  // Bresenham's line for every direction, with dy kept negative so that one error term serves both
  // axes. For dx 4 and dy -2 the error starts at 2, and the pixels run (0,0), (1,1), (2,1), (3,2),
  // (4,2).
  const std::int32_t dy = -std::abs(endY - y);
  const std::int32_t stepX = x < endX ? 1 : -1;
  const std::int32_t stepY = y < endY ? 1 : -1;
  std::int32_t error = dx + dy;
  const std::int32_t period = dashes.on + dashes.off;
  std::int32_t phase = 0;
  for (;;) {
    if (phase < dashes.on) {
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
          colour;
    }
    // With 3 on and 2 off, phases 0 to 2 draw and 3 and 4 skip before the count returns to 0.
    phase = phase + 1 == period ? 0 : phase + 1;
    // Tested after drawing, so that a segment within a single pixel still marks it.
    if (x == endX && y == endY) {
      break;
    }
    // Taken once before either step, so both tests see the same error and a diagonal move can
    // change x and y together.
    const std::int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void DrawGeoPolyline(RgbImage& image, const PictureFrame& frame, const GeoPoint* points, std::uint32_t count,
                     std::uint32_t colour) {
  const auto isGap = [](const GeoPoint& p) { return p.x == 0.0 && p.y == 0.0; };
  // A gap point removes the edges on both sides of it, and fewer than two points draw nothing.
  for (std::uint32_t i = 1; i < count; ++i) {
    if (!isGap(points[i - 1]) && !isGap(points[i])) {
      DrawGeoSegment(image, frame, points[i - 1], points[i], colour);
    }
  }
}

void DrawGeoBox(RgbImage& image, const PictureFrame& frame, double minX, double minY, double maxX, double maxY,
                std::uint32_t colour, Dashes dashes) {
  const GeoPoint corners[5] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}, {minX, minY}};
  for (int i = 1; i < 5; ++i) {
    DrawGeoSegment(image, frame, corners[i - 1], corners[i], colour, dashes);
  }
}

std::uint32_t Lighter(std::uint32_t colour) { return Mix(colour, 0xFFFFFFu); }

std::uint32_t ChunkColour(std::uint32_t chunk) {
  constexpr double kGoldenTurn = 0.618033988749895;
  // fmod keeps only the fraction of the turn, and 6 sectors span the circle. Chunk 0 gives 0.3, so
  // sector 0 with f 0.3: rising is 0.405 and the colour is 255, 103, 38. Chunk 1 lands in sector
  // 4.
  const double hue = std::fmod(0.05 + chunk * kGoldenTurn, 1.0) * 6.0;
  const int sector = static_cast<int>(hue);
  const double f = hue - sector;
  // Saturation 0.85, value 1: never near black, never near white.
  const double lowest = 0.15;
  const double falling = 1.0 - 0.85 * f;
  const double rising = 1.0 - 0.85 * (1.0 - f);
  double r = 1.0, g = 1.0, b = 1.0;
  switch (sector % 6) {
    case 0:
      r = 1.0, g = rising, b = lowest;
      break;
    case 1:
      r = falling, g = 1.0, b = lowest;
      break;
    case 2:
      r = lowest, g = 1.0, b = rising;
      break;
    case 3:
      r = lowest, g = falling, b = 1.0;
      break;
    case 4:
      r = rising, g = lowest, b = 1.0;
      break;
    default:
      r = 1.0, g = lowest, b = falling;
      break;
  }
  const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255.0)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// One point beyond the limit is enough; exactly 180 or -180 does not count, and an empty polyline
// is no copy.
bool IsShiftedCopy(const GeoPoint* points, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (points[i].x < -180.0 || points[i].x > 180.0) {
      return true;
    }
  }
  return false;
}

}  // namespace linesetcheck
