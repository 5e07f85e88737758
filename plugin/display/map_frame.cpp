#include "display/map_frame.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "canvas/clipped_line.h"
#include "canvas/primitives.h"
#include "display/layer_step.h"
#include "display/map_display.h"
#include "display/range_caption.h"
#include "display/truncate.h"
#include "link/host_services.h"
#include "link/map_colours.h"
#include "link/map_resources.h"

namespace {

using namespace map_frame;

// Drawing target when the host hands over no canvas: no pixels, no area.
constexpr Canvas kNoCanvas{nullptr, 0, 0, 0};

// |T(difference)| beyond the threshold on either axis, in arc-seconds.
// NaN differences count as movement, so a position the host once got
// wrong is replaced as soon as it reports a sound one.
bool MovedBeyondThreshold(const MapState& state) {
  const std::int32_t dLat = TruncateTowardZero(state.ownPosition.latitude - state.lastRedrawPosition.latitude);
  const std::int32_t dLon = TruncateTowardZero(state.ownPosition.longitude - state.lastRedrawPosition.longitude);
  return std::abs(dLat) > state.redrawThreshold || std::abs(dLon) > state.redrawThreshold;
}

void ComputeCentreAndViewBox(MapState& state) {
  const double longitude = state.ownPosition.longitude;
  state.centreLongitude =
      longitude < kLongitudeWrap ? longitude / kArcSecondsPerDegree : (longitude - kFullCircle) / kArcSecondsPerDegree;
  state.centreLatitude = state.ownPosition.latitude / kArcSecondsPerDegree;

  const double reach = state.rangeFactor * kViewBoxReach;
  state.viewBox = ViewBox{};
  state.viewBox.lowCorner.latitude = state.centreLatitude - reach;
  state.viewBox.lowCorner.longitude = state.centreLongitude - reach;
  state.viewBox.highCorner.latitude = state.centreLatitude + reach;
  state.viewBox.highCorner.longitude = state.centreLongitude + reach;
}

// Adds the frame time in single precision; true when more than 5 seconds
// have gathered, and the timer then starts again from 0. A NaN frame time
// is not added (it would stop every later scan), and the sum is held
// within the float range before it is narrowed.
bool ScanTimerElapsed(MapState& state) {
  const double frameTime = HostFrameTime();
  double sum = static_cast<double>(state.scanTimer);
  if (!std::isnan(frameTime)) {
    sum += frameTime;
  }
  if (sum > static_cast<double>(FLT_MAX)) {
    sum = static_cast<double>(FLT_MAX);
  } else if (sum < -static_cast<double>(FLT_MAX)) {
    sum = -static_cast<double>(FLT_MAX);
  }
  state.scanTimer = static_cast<float>(sum);
  if (static_cast<double>(state.scanTimer) > kScanInterval) {
    state.scanTimer = 0.0F;
    return true;
  }
  return false;
}

void DrawTrafficBoxes(const Canvas& canvas, const MapDisplay& display) {
  const MapState& state = display.state;
  for (std::int32_t i = 0; i < display.traffic.count; ++i) {
    const TrafficMarker& marker = display.traffic.markers[i];
    // Truncated after 100 is added, so an offset of -0.5 pixel lands on 99.
    const std::int32_t cx = TruncateTowardZero(state.scale * marker.longitudeOffset + static_cast<double>(kCentre));
    const std::int32_t cy = TruncateTowardZero(state.scale * marker.latitudeOffset + static_cast<double>(kCentre));
    const std::int32_t x = cx - 1;
    const std::int32_t y = cy - 1;
    if (x > kBoxLowBound && x + 2 < kBoxHighBound && y > kBoxLowBound && y + 2 < kBoxHighBound) {
      DrawRectClipped(canvas, x, y, x + 2, y + 2, SymbolColour);
    }
  }
}

void DrawCloseBoxAndTitleRule(const Canvas& canvas, const MapState& state) {
  const std::int32_t left = state.closeBoxLeft;
  const std::int32_t bottom = state.closeBoxBottom;
  DrawLineClipped(canvas, left, kTitleRule, left, bottom, kWhite);
  DrawLineClipped(canvas, left, bottom, kWindowRight, bottom, kWhite);
  DrawLineClipped(canvas, left, bottom, kWindowRight, kTitleRule, kWhite);
  DrawLineClipped(canvas, left, kTitleRule, kWindowRight, bottom, kWhite);
  DrawLineClipped(canvas, 0, kTitleRule, kWindowRight, kTitleRule, kWhite);
}

}  // namespace

std::int32_t DrawMapFrame(MapDisplay& display, Canvas* canvas) {
  MapState& state = display.state;
  const Canvas& target = canvas != nullptr ? *canvas : kNoCanvas;

  UpdateOwnPosition(state, display.traffic);
  ClearCanvas(target);

  state.scale = kPixelsToEdge / (state.rangeFactor + kRangeMargin);
  FormatRangeCaption(state.rangeFactor * kNauticalMilesPerRange, state.caption, sizeof state.caption);
  HostDrawText(canvas, FontNameBuffer, kCaptionX, kCaptionY, SymbolColour, state.caption);

  if (MovedBeyondThreshold(state)) {
    std::memcpy(&state.lastRedrawPosition, &state.ownPosition, sizeof state.lastRedrawPosition);
    state.coastRebuild = 1;
    state.riverRebuild = 1;
  }
  ComputeCentreAndViewBox(state);

  RunLayerStep(target, display.coastLayer, state, state.coastRebuild, state.coastProgress, CoastColour);

  DrawLineClipped(target, kCentre - kCrossArm, kCentre, kCentre + kCrossArm, kCentre, CrossColour);
  DrawLineClipped(target, kCentre, kCentre - kCrossArm, kCentre, kCentre + kCrossArm, CrossColour);
  DrawCircle(target, kCentre, kCentre, kOuterRing, SymbolColour);
  DrawCircle(target, kCentre, kCentre, kInnerRing, SymbolColour);

  if (ScanTimerElapsed(state)) {
    ScanNearbyTraffic(state, display.traffic);
  }
  DrawTrafficBoxes(target, display);

  if (display.riverLayer.loaded) {
    RunLayerStep(target, display.riverLayer, state, state.riverRebuild, state.riverProgress, RiverColour);
  }

  DrawCloseBoxAndTitleRule(target, state);
  HostDrawImage(canvas, OverlayNameBuffer, 0, 0, 0);
  return HostPresentCanvas(canvas);
}
