// Lines of a line set drawn on a checker's picture: segments clipped once
// to the picture and then stepped pixel by pixel, the map's gap rule, box
// outlines, and the colours that tell layers, copies and chunks apart.
#pragma once

#include <cstdint>

#include "geodata/line_set/geo_types.h"
#include "picture_frame.h"
#include "rgb_image.h"

namespace linesetcheck {

using tolvern_host::RgbImage;

// A pattern of pixels along a line: `on` pixels drawn, then `off` left as
// they are, from the first pixel on the picture; `off` 0 draws every pixel.
// Both at least 0, `on` at least 1.
struct Dashes {
  std::int32_t on = 1;
  std::int32_t off = 0;
};

// The segment from `a` to `b` (degrees), both end pixels included; the
// part off the picture is left out, and a segment with a coordinate that is
// not finite is not drawn.
void DrawGeoSegment(RgbImage& image, const PictureFrame& frame, GeoPoint a, GeoPoint b, std::uint32_t colour,
                    Dashes dashes = {});

// The edges of a polyline as the map draws them: none that ends at a point
// of exactly (0, 0), which the map takes for a gap.
void DrawGeoPolyline(RgbImage& image, const PictureFrame& frame, const GeoPoint* points, std::uint32_t count,
                     std::uint32_t colour);

// The outline of the box from (minX, minY) to (maxX, maxY), each edge in
// the pattern from its own first corner.
void DrawGeoBox(RgbImage& image, const PictureFrame& frame, double minX, double minY, double maxX, double maxY,
                std::uint32_t colour, Dashes dashes = {});

// Half way to white: the shade of a copy shifted beyond +-180 degrees.
std::uint32_t Lighter(std::uint32_t colour);

// A bright colour for chunk `chunk`, each chunk's hue a golden-ratio turn
// from the one before, so neighbouring chunks differ most.
std::uint32_t ChunkColour(std::uint32_t chunk);

// True for a polyline with a point beyond +-180 degrees of longitude: a
// copy that lets a view reaching past the antimeridian find the line.
bool IsShiftedCopy(const GeoPoint* points, std::uint32_t count);

}  // namespace linesetcheck
