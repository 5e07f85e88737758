// Positions as the host gives them (arc-seconds, longitude 0..1296000 with
// values from 648000 on meaning west) and as people write them (degrees,
// east positive), and great-circle arithmetic on them.
#pragma once

#include "link/host_abi.h"

namespace tolvern_host {

constexpr double kEarthRadiusFeet = 20925646.0;
constexpr double kFeetPerNauticalMile = 6076.11548556;
using host_abi::kArcSecondsPerDegree;
constexpr double kFullCircleArcSeconds = 1296000.0;
constexpr double kHalfCircleArcSeconds = 648000.0;

struct GeoDegrees {
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive, -180..180
};

// Host longitude in arc-seconds from east-positive degrees: east as is,
// west as 1296000 - |longitude| * 3600.
double HostLongitudeArcSeconds(double longitudeDegrees);
// East-positive degrees from a host longitude.
double LongitudeDegreesFromHost(double hostLongitudeArcSeconds);

host_abi::OwnPosition HostPositionFromDegrees(GeoDegrees position);
GeoDegrees DegreesFromHostPosition(double latitudeArcSeconds, double hostLongitudeArcSeconds);

// Haversine distance, in feet, on a sphere of kEarthRadiusFeet.
double GreatCircleFeet(GeoDegrees a, GeoDegrees b);
// Initial true bearing from a to b, degrees 0..360.
double InitialBearingDegrees(GeoDegrees a, GeoDegrees b);
// The point at fraction 0..1 of the great circle from a to b.
GeoDegrees InterpolateGreatCircle(GeoDegrees a, GeoDegrees b, double fraction);
// The point reached from start going distanceFeet along bearingDegrees.
GeoDegrees Destination(GeoDegrees start, double bearingDegrees, double distanceFeet);

}  // namespace tolvern_host
