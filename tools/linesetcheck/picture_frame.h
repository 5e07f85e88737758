// The equirectangular frame of a checker's picture: a region of longitude
// and latitude, degrees, spread over a picture of a given width, the height
// following from the region's shape, north at the top.
#pragma once

#include <cstdint>
#include <string>

namespace linesetcheck {

struct GeoRegion {
  double west = -180.0;
  double east = 180.0;
  double south = -90.0;
  double north = 90.0;
};

// The longitudes a region may reach: the globe and a copy of it either
// side, where a line set's shifted copies lie.
constexpr double kMostRegionLongitude = 360.0;

// Reads "W/E/S/N" (degrees, west < east, south < north, longitudes within
// +-kMostRegionLongitude, latitudes within +-90); on failure `error` says
// why.
bool ParseRegion(const std::string& text, GeoRegion& region, std::string& error);

class PictureFrame {
 public:
  static constexpr std::int32_t kMostPixels = 16384;  // either side

  // Pixels in all that a picture may have: drawing and writing it takes
  // about 9 bytes a pixel at once (the picture, its rows as the PNG
  // encoder takes them, the filtered rows and the compressed file), so at
  // most about 300 MB beside the files, which a 32-bit process can find.
  static constexpr std::int64_t kMostPixelsInAll = std::int64_t{1} << 25;

  // `width` is taken within 1..kMostPixels, and so is the height; a region
  // whose shape gives no finite height takes the most.
  PictureFrame(const GeoRegion& region, std::int32_t width);

  std::int64_t pixels() const { return std::int64_t{width_} * height_; }

  const GeoRegion& region() const { return region_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  // Where a place lies on the picture, in pixels from its top-left corner,
  // not rounded: pixel (i, j) covers [i, i + 1) x [j, j + 1).
  double X(double longitude) const { return (longitude - region_.west) * xScale_; }
  double Y(double latitude) const { return (region_.north - latitude) * yScale_; }

  // The pixel that holds a place; false when the place is off the picture.
  // The region's east and south edges belong to the last column and row.
  bool PixelOf(double longitude, double latitude, std::int32_t& x, std::int32_t& y) const;

  // The place at the centre of a pixel.
  double LongitudeAt(std::int32_t x) const { return region_.west + (x + 0.5) / xScale_; }
  double LatitudeAt(std::int32_t y) const { return region_.north - (y + 0.5) / yScale_; }

 private:
  GeoRegion region_;
  std::int32_t width_;
  std::int32_t height_;
  double xScale_;  // pixels per degree
  double yScale_;
};

}  // namespace linesetcheck
