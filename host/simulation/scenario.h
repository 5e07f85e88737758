// What the simulation does while the plug-in runs: where the own vehicle
// flies, which other objects are about, how many frames at what rate, and
// which keys and clicks the user gives at which frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geodesy.h"

namespace tolvern_host {

// Another object, placed at time 0 relative to the own vehicle's start and
// then moving on its own straight (great-circle) track.
struct TrafficSpec {
  double bearingDegrees = 0.0;  // true bearing from the own vehicle's start
  double distanceFeet = 0.0;    // from the own vehicle's start
  double trackDegrees = 0.0;    // its own direction of travel
  double speedKnots = 0.0;      // 0: stands still
  // Keeps its bearing and distance from the own vehicle's current position
  // instead of its start, circling it at speedKnots: traffic that stays in
  // view however far the own vehicle flies.
  bool escort = false;
};

struct KeyEvent {
  std::int32_t frame = 0;
  std::int32_t keyCode = 0;
};

struct ClickEvent {
  std::int32_t frame = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Scenario {
  // One point: the vehicle stands there. Several: flown in order at
  // speedKnots along great circles, staying at the last point at the end.
  std::vector<GeoDegrees> route = std::vector<GeoDegrees>(1, GeoDegrees{47.0, 8.0});
  double speedKnots = 0.0;
  std::vector<TrafficSpec> traffic;
  std::int32_t frameCount = 1;
  double framesPerSecond = 20.0;
  std::vector<KeyEvent> keys;  // applied at their frame, in list order, before clicks
  std::vector<ClickEvent> clicks;
  std::string outputFolder;  // empty: nothing is written

  double SecondsAt(std::int32_t frame) const;
  // Each measures the route again: a flight of many frames uses one
  // ScenarioTrack (scenario_track.h) instead.
  GeoDegrees PositionAt(double seconds) const;
  double HeadingAt(double seconds) const;  // degrees true; 0 when standing
  std::vector<GeoDegrees> TrafficAt(double seconds) const;
  double RouteLengthFeet() const;

  // N objects around start: every third one beyond the plug-in's distance
  // limit (151900 ft), the rest within, at spread bearings; some move.
  static std::vector<TrafficSpec> SpreadTraffic(std::int32_t count);
  // The same spread, every object an escort.
  static std::vector<TrafficSpec> EscortTraffic(std::int32_t count);
};

// Parses "LAT,LON" (degrees) into position; false on bad text.
bool ParsePosition(const std::string& text, GeoDegrees& position);
// Parses "LAT,LON;LAT,LON;..." into route; false on bad text.
bool ParseRoute(const std::string& text, std::vector<GeoDegrees>& route);

}  // namespace tolvern_host
