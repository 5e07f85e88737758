/*
 * Converts positions between signed degrees and the host's arc-seconds, and solves distance,
 * bearing and destination problems on a sphere. The spherical functions take degrees, work in
 * radians inside and hand degrees back. Longitudes computed here pass through one wrapping helper,
 * so a path across the 180 degree meridian still yields a longitude in the signed range. Nothing
 * is stored between calls.
 */
#include "geodesy.h"

#include <cmath>
#include <numbers>

namespace tolvern_host {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

double Radians(double degrees) { return degrees * kRadiansPerDegree; }
double Degrees(double radians) { return radians / kRadiansPerDegree; }

// Wraps into -180 up to but not including 180: 190 becomes 370, then 10, then -170. Exactly 180
// comes out as -180.
double NormaliseLongitude(double degrees) {
  double wrapped = std::fmod(degrees + 180.0, 360.0);
  // fmod keeps the sign of its first operand, so -190 leaves -10 here and needs one more turn to
  // reach 350, which ends as 170.
  if (wrapped < 0.0) {
    wrapped += 360.0;
  }
  return wrapped - 180.0;
}
}  // namespace

double HostLongitudeArcSeconds(double longitudeDegrees) {
  double east = NormaliseLongitude(longitudeDegrees);
  if (east >= 0.0) {
    return east * kArcSecondsPerDegree;
  }
  // For example, -90 gives 1296000 - 324000 = 972000. An input of 180 arrives here as -180 and
  // gives 648000.
  return kFullCircleArcSeconds - std::fabs(east) * kArcSecondsPerDegree;
}

double LongitudeDegreesFromHost(double hostLongitudeArcSeconds) {
  // The half circle itself counts as west, so 648000 reads back as -180, matching the forward
  // conversion.
  if (hostLongitudeArcSeconds >= kHalfCircleArcSeconds) {
    return (hostLongitudeArcSeconds - kFullCircleArcSeconds) / kArcSecondsPerDegree;
  }
  return hostLongitudeArcSeconds / kArcSecondsPerDegree;
}

host_abi::OwnPosition HostPositionFromDegrees(GeoDegrees position) {
  host_abi::OwnPosition record{};
  record.latitude = position.latitude * kArcSecondsPerDegree;
  record.longitude = HostLongitudeArcSeconds(position.longitude);
  return record;
}

GeoDegrees DegreesFromHostPosition(double latitudeArcSeconds, double hostLongitudeArcSeconds) {
  return GeoDegrees{latitudeArcSeconds / kArcSecondsPerDegree, LongitudeDegreesFromHost(hostLongitudeArcSeconds)};
}

double GreatCircleFeet(GeoDegrees a, GeoDegrees b) {
  double lat1 = Radians(a.latitude);
  double lat2 = Radians(b.latitude);
  double dLat = lat2 - lat1;
  double dLon = Radians(b.longitude - a.longitude);
  double h = std::sin(dLat / 2.0) * std::sin(dLat / 2.0) +
             std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2.0) * std::sin(dLon / 2.0);
  // Rounding can lift h just above 1 for nearly opposite points, and asin would then return NaN.
  if (h > 1.0) {
    h = 1.0;
  }
  return 2.0 * kEarthRadiusFeet * std::asin(std::sqrt(h));
}

double InitialBearingDegrees(GeoDegrees a, GeoDegrees b) {
  double lat1 = Radians(a.latitude);
  double lat2 = Radians(b.latitude);
  double dLon = Radians(b.longitude - a.longitude);
  double y = std::sin(dLon) * std::cos(lat2);
  double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  double bearing = Degrees(std::atan2(y, x));
  // atan2 answers within -180 to 180, so due west arrives as -90 and leaves as 270.
  return bearing < 0.0 ? bearing + 360.0 : bearing;
}

GeoDegrees InterpolateGreatCircle(GeoDegrees a, GeoDegrees b, double fraction) {
  double lat1 = Radians(a.latitude);
  double lon1 = Radians(a.longitude);
  double lat2 = Radians(b.latitude);
  double lon2 = Radians(b.longitude);
  double angle = GreatCircleFeet(a, b) / kEarthRadiusFeet;
  // The weights below divide by the sine of the angle, which is zero for coinciding points; a then
  // stands for every fraction.
  if (angle < 1e-12) {
    return a;
  }
  // The weights blend the two points as unit vectors: fraction 0 gives wa = 1 and wb = 0, fraction
  // 1 the reverse. Dividing by the sine keeps the speed along the arc even.
  double wa = std::sin((1.0 - fraction) * angle) / std::sin(angle);
  double wb = std::sin(fraction * angle) / std::sin(angle);
  double x = wa * std::cos(lat1) * std::cos(lon1) + wb * std::cos(lat2) * std::cos(lon2);
  double y = wa * std::cos(lat1) * std::sin(lon1) + wb * std::cos(lat2) * std::sin(lon2);
  double z = wa * std::sin(lat1) + wb * std::sin(lat2);
  return GeoDegrees{Degrees(std::atan2(z, std::sqrt(x * x + y * y))), NormaliseLongitude(Degrees(std::atan2(y, x)))};
}

GeoDegrees Destination(GeoDegrees start, double bearingDegrees, double distanceFeet) {
  double lat1 = Radians(start.latitude);
  double lon1 = Radians(start.longitude);
  double bearing = Radians(bearingDegrees);
  double angle = distanceFeet / kEarthRadiusFeet;
  double lat2 = std::asin(std::sin(lat1) * std::cos(angle) + std::cos(lat1) * std::sin(angle) * std::cos(bearing));
  // The two-argument form keeps the quadrant of the longitude change. The sum may pass 180
  // degrees, so it is wrapped on return.
  double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(angle) * std::cos(lat1),
                                  std::cos(angle) - std::sin(lat1) * std::sin(lat2));
  return GeoDegrees{Degrees(lat2), NormaliseLongitude(Degrees(lon2))};
}

}  // namespace tolvern_host
