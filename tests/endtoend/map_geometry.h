// Where the map puts a point, worked out from the position record and the
// range as the frame does, and which pixels the data's lines may and must
// occupy. Pixels are window pixels of the 200 by 200 map: x right, y down.
#pragma once

#include <cstdint>
#include <vector>

#include "geodata/line_set/geo_types.h"
#include "line_set_file.h"
#include "link/host_abi.h"

struct MapView {
  double centreLongitude = 0.0;  // degrees, east positive
  double centreLatitude = 0.0;   // degrees
  double scale = 0.0;            // pixels per degree
  // The view box the lines are clipped to, degrees.
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

// The view around a host position record (arc-seconds, longitudes from
// 648000 on west) at a range factor.
MapView MapViewAt(const host_abi::OwnPosition& own, double rangeFactor = 5.0);

struct Pixel {
  std::int32_t x, y;
};

// 100 + T(scale x (x - centre)), 100 - T(scale x (y - centre)), T cutting
// toward zero.
Pixel PixelOf(GeoPoint point, const MapView& view);

// Points of the data that a frame showing the complete visible set must
// paint: those lying at least `marginDegrees` inside the view box whose
// next point does too, and the last point of a polyline of two or more
// points. (A point whose next edge leaves the box is not: the clipped copy
// keeps the crossing point in its place.)
std::vector<GeoPoint> PointsSureToBeDrawn(const LineSetFile& file, const MapView& view, double marginDegrees);

// Window pixels, one flag each.
class PixelMask {
 public:
  static constexpr std::int32_t kSize = host_abi::kMapWindowWidth;
  bool at(std::int32_t x, std::int32_t y) const;
  void set(std::int32_t x, std::int32_t y);

 private:
  std::vector<bool> flags_ = std::vector<bool>(static_cast<std::size_t>(kSize * kSize), false);
};

// Pixels within `tolerance` pixels of a line the data's polylines can put
// on the map: each edge, and each stroke from an end of one edge (or where
// it crosses the box edge) to an end of the next (or where that crosses the
// box edge), which is what the clipped copies join once an edge in between
// left the box.
PixelMask NearDataLines(const LineSetFile& file, const MapView& view, double tolerance);
