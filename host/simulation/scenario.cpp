/*
 * Answers questions about a scenario's motion at a given time, makes up sample traffic and reads
 * positions and routes from text. The motion queries build a temporary track for each call and
 * forward to it. The parsers build on one another, from number to position to route, and write the
 * caller's position or route only when the whole text is accepted.
 */
#include "scenario.h"

#include <charconv>
#include <cmath>

#include "scenario_track.h"

namespace tolvern_host {

namespace {
// Locale-free number reading: the whole text must be one number.
bool ParseNumber(const std::string& text, double& value) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (start < end && text[start] == '+') ++start;
  if (start == end) return false;
  auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
  // Leftover characters fail the pointer check, and from_chars also reads "inf" and "nan", which
  // the finite check turns away.
  return ec == std::errc{} && ptr == text.data() + end && std::isfinite(value);
}
}  // namespace

// A rate of zero or less puts every frame at time 0 instead of dividing by it.
double Scenario::SecondsAt(std::int32_t frame) const { return framesPerSecond > 0.0 ? frame / framesPerSecond : 0.0; }

double Scenario::RouteLengthFeet() const { return ScenarioTrack(*this).RouteLengthFeet(); }

GeoDegrees Scenario::PositionAt(double seconds) const { return ScenarioTrack(*this).PositionAt(seconds); }

double Scenario::HeadingAt(double seconds) const { return ScenarioTrack(*this).HeadingAt(seconds); }

std::vector<GeoDegrees> Scenario::TrafficAt(double seconds) const {
  const ScenarioTrack track(*this);
  // Escorts are placed around the own position, so it is taken from the same track at the same
  // time.
  return track.TrafficAt(seconds, track.PositionAt(seconds));
}

std::vector<TrafficSpec> Scenario::SpreadTraffic(std::int32_t count) {
  std::vector<TrafficSpec> traffic;
  for (std::int32_t i = 0; i < count; ++i) {
    TrafficSpec object;
    // Steps of 137.5 degrees scatter neighbours: objects 0 to 3 lie at 0, 137.5, 275 and 52.5.
    object.bearingDegrees = std::fmod(i * 137.5, 360.0);
    if (i % 3 == 2) {
      // Object 2 lies at 220000 ft and object 5 at 250000 ft, while the other branch stays between
      // 15000 and 105000 ft.
      object.distanceFeet = 200000.0 + 10000.0 * i;  // beyond the 151900 limit
    } else {
      object.distanceFeet = 15000.0 + 9000.0 * (i % 12);
    }
    // Odd objects move at right angles to their bearing, at 140 or 180 knots; even ones keep speed
    // 0.
    if (i % 2 == 1) {
      object.trackDegrees = std::fmod(object.bearingDegrees + 90.0, 360.0);
      object.speedKnots = 120.0 + 20.0 * (i % 4);
    }
    traffic.push_back(object);
  }
  return traffic;
}

std::vector<TrafficSpec> Scenario::EscortTraffic(std::int32_t count) {
  std::vector<TrafficSpec> traffic = SpreadTraffic(count);
  for (TrafficSpec& object : traffic) {
    object.escort = true;
    // The even objects of the spread stand still, and an escort without speed would not circle.
    if (object.speedKnots == 0.0) {
      object.speedKnots = 60.0;
    }
  }
  return traffic;
}

bool ParsePosition(const std::string& text, GeoDegrees& position) {
  std::size_t comma = text.find(',');
  if (comma == std::string::npos) {
    return false;
  }
  double latitude = 0.0;
  double longitude = 0.0;
  // Only the first comma splits the text, so "1,2,3" fails because "2,3" is not one number.
  if (!ParseNumber(text.substr(0, comma), latitude) || !ParseNumber(text.substr(comma + 1), longitude) ||
      latitude < -90.0 || latitude > 90.0 || longitude < -180.0 || longitude > 180.0) {
    return false;
  }
  position = GeoDegrees{latitude, longitude};
  return true;
}

bool ParseRoute(const std::string& text, std::vector<GeoDegrees>& route) {
  std::vector<GeoDegrees> points;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    // One trailing semicolon is allowed: "1,2;" ends with an empty part that is skipped. Empty
    // text and "1,2;;" still fail, since their empty part reaches the position parser.
    if (!(part.empty() && end == text.size() && !points.empty())) {
      GeoDegrees point;
      if (!ParsePosition(part, point)) {
        return false;
      }
      points.push_back(point);
    }
    start = end + 1;
  }
  if (points.empty()) {
    return false;
  }
  route = std::move(points);
  return true;
}

}  // namespace tolvern_host
