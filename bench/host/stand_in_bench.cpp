// The stand-in's own work in one frame of a flight: the own vehicle placed
// on an 8,000-waypoint route and four escorts placed around it, at frames
// early and late in a 10 M-frame flight. Beside it, the same frames placed
// by the walk from the first waypoint that the track replaced (five walks a
// frame, each measuring every leg it passes), and the least the work can
// be: the same interpolation and destinations on a leg already known.
// Items are frames; the argument is the tenth of the flight it runs in.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geodesy.h"
#include "scenario.h"
#include "scenario_track.h"

using namespace tolvern_host;

namespace {

constexpr int kWaypoints = 8000;
constexpr int kEscorts = 4;
constexpr std::int64_t kFlightFrames = 10'000'000;
constexpr double kFramesPerSecond = 20.0;
constexpr std::int64_t kFramesPerRun = 1000;  // consecutive frames, then back to the tenth's start
constexpr double kFeetPerSecondPerKnot = kFeetPerNauticalMile / 3600.0;

// A zig-zag over the sea west of Cornwall, flown once over the whole flight.
const Scenario& LongFlight() {
  static const Scenario scenario = [] {
    Scenario flight;
    flight.route.clear();
    for (int i = 0; i < kWaypoints; ++i) {
      flight.route.push_back({50.0 + 0.3 * std::sin(i * 0.7), -5.5 + 0.4 * std::cos(i * 0.31)});
    }
    flight.framesPerSecond = kFramesPerSecond;
    flight.traffic = Scenario::EscortTraffic(kEscorts);
    const double seconds = static_cast<double>(kFlightFrames) / kFramesPerSecond;
    flight.speedKnots = flight.RouteLengthFeet() / seconds / kFeetPerSecondPerKnot;
    return flight;
  }();
  return scenario;
}

std::int32_t FrameAt(const benchmark::State& state, std::int64_t step) {
  return static_cast<std::int32_t>(kFlightFrames / 10 * state.range(0) + step % kFramesPerRun);
}

// As the stand-in flies a frame now: one search for the own vehicle, the
// escorts around that position.
void BM_StandInFrame(benchmark::State& state) {
  const Scenario& flight = LongFlight();
  const ScenarioTrack track(flight);
  std::int64_t step = 0;
  for (auto _ : state) {
    const double seconds = flight.SecondsAt(FrameAt(state, step++));
    const GeoDegrees own = track.PositionAt(seconds);
    std::vector<GeoDegrees> objects = track.TrafficAt(seconds, own);
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StandInFrame)->Arg(0)->Arg(5)->Arg(9);

// The walk the track replaced: every leg measured again from the first
// waypoint, for the own vehicle, for the start of the traffic and for each
// escort.
GeoDegrees WalkedPosition(const Scenario& flight, double seconds) {
  double travelled = flight.speedKnots * kFeetPerSecondPerKnot * (seconds > 0.0 ? seconds : 0.0);
  for (std::size_t i = 1; i < flight.route.size(); ++i) {
    const double leg = GreatCircleFeet(flight.route[i - 1], flight.route[i]);
    if (travelled < leg) {
      return InterpolateGreatCircle(flight.route[i - 1], flight.route[i], leg > 0.0 ? travelled / leg : 0.0);
    }
    travelled -= leg;
  }
  return flight.route.back();
}

void BM_WalkedFrame(benchmark::State& state) {
  const Scenario& flight = LongFlight();
  std::int64_t step = 0;
  for (auto _ : state) {
    const double seconds = flight.SecondsAt(FrameAt(state, step++));
    const GeoDegrees own = WalkedPosition(flight, seconds);
    benchmark::DoNotOptimize(WalkedPosition(flight, 0.0));
    std::vector<GeoDegrees> objects;
    for (const TrafficSpec& object : flight.traffic) {
      const double moved = object.speedKnots * kFeetPerSecondPerKnot * seconds;
      const double turned = moved / object.distanceFeet * 180.0 / std::numbers::pi;
      objects.push_back(Destination(WalkedPosition(flight, seconds), std::fmod(object.bearingDegrees + turned, 360.0),
                                    object.distanceFeet));
    }
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkedFrame)->Arg(0)->Arg(5)->Arg(9);

// The least the frame's placing can cost: the own vehicle interpolated on
// a leg already known, the escorts' destinations from it, nothing searched.
void BM_LimitFrame(benchmark::State& state) {
  const Scenario& flight = LongFlight();
  const std::size_t leg = static_cast<std::size_t>(kWaypoints / 10 * state.range(0));
  std::int64_t step = 0;
  for (auto _ : state) {
    const double seconds = flight.SecondsAt(FrameAt(state, step++));
    const double fraction = static_cast<double>(step % kFramesPerRun) / kFramesPerRun;
    const GeoDegrees own = InterpolateGreatCircle(flight.route[leg], flight.route[leg + 1], fraction);
    std::vector<GeoDegrees> objects;
    objects.reserve(flight.traffic.size());
    for (const TrafficSpec& object : flight.traffic) {
      const double moved = object.speedKnots * kFeetPerSecondPerKnot * seconds;
      const double turned = moved / object.distanceFeet * 180.0 / std::numbers::pi;
      objects.push_back(Destination(own, std::fmod(object.bearingDegrees + turned, 360.0), object.distanceFeet));
    }
    benchmark::DoNotOptimize(own);
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LimitFrame)->Arg(0)->Arg(5)->Arg(9);

}  // namespace

BENCHMARK_MAIN();
