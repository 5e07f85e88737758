/*
 * Parses the text of a region into bounds in degrees and maps such a region onto a grid of pixels.
 * ParseRegion writes its result only after every test has passed, so a failure leaves the caller's
 * region as it was. The PictureFrame constructor divides by the region's extents and relies on the
 * strict order of edges that ParseRegion enforces.
 */
#include "picture_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace linesetcheck {

namespace {

// The character filter keeps strtod from accepting leading spaces, "inf", "nan" or hexadecimal.
// The end test then refuses leftovers such as "12e", and isfinite refuses an overflow such as
// 1e999.
bool ReadDegrees(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    return false;
  }
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// NaN is handled first because clamp would pass it through to the integer conversion, which is
// undefined for it.
std::int32_t Within(double pixels) {
  const double most = PictureFrame::kMostPixels;
  return static_cast<std::int32_t>(std::isnan(pixels) ? most : std::clamp(pixels, 1.0, most));
}

}  // namespace

bool ParseRegion(const std::string& text, GeoRegion& region, std::string& error) {
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t slash = text.find('/', start);
    const bool last = i == 3;
    // Only the fourth field may lack a slash after it: "1/2/3" fails at the third field,
    // "1/2/3/4/5" at the fourth.
    if (last != (slash == std::string::npos)) {
      error = "--region needs W/E/S/N, four numbers between slashes, not '" + text + "'";
      return false;
    }
    const std::string field = text.substr(start, last ? std::string::npos : slash - start);
    if (!ReadDegrees(field, values[i])) {
      error = "--region: '" + field + "' is not a number of degrees";
      return false;
    }
    start = slash + 1;
  }
  if (!(values[0] < values[1]) || !(values[2] < values[3])) {
    error = "--region " + text + ": west must be less than east and south less than north";
    return false;
  }
  if (values[0] < -kMostRegionLongitude || values[1] > kMostRegionLongitude || values[2] < -90.0 ||
      values[3] > 90.0) {
    error = "--region " + text + ": longitudes must lie within -360 to 360 and latitudes within -90 to 90";
    return false;
  }
  region = GeoRegion{values[0], values[1], values[2], values[3]};
  return true;
}

// Members are initialised in declaration order, so width_ must precede height_, and both the
// scales. Rounding the height makes the scales differ slightly: 360 by 100 degrees at width 1000
// gives height 278, so 2.778 and 2.78 pixels per degree.
PictureFrame::PictureFrame(const GeoRegion& region, std::int32_t width)
    : region_(region),
      width_(Within(width)),
      height_(Within(std::round(width_ * (region.north - region.south) / (region.east - region.west)))),
      xScale_(width_ / (region.east - region.west)),
      yScale_(height_ / (region.north - region.south)) {}

bool PictureFrame::PixelOf(double longitude, double latitude, std::int32_t& x, std::int32_t& y) const {
  // Written as a negation so that a NaN coordinate is refused too.
  if (!(longitude >= region_.west && longitude <= region_.east && latitude >= region_.south &&
        latitude <= region_.north)) {
    return false;
  }
  // At the east edge X equals width_, one past the last column, hence the limit.
  x = std::min(static_cast<std::int32_t>(X(longitude)), width_ - 1);
  y = std::min(static_cast<std::int32_t>(Y(latitude)), height_ - 1);
  return true;
}

}  // namespace linesetcheck
