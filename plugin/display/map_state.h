// The display state that the map's callbacks share, with its load-time
// values. Positions from the host are in arc-seconds, the map works in
// degrees and whole pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/host_abi.h"

// The geographic rectangle the line layers build their visible sets for:
// two corners shaped like the host's position record, in degrees, with
// `extra` 0. Not wrapped at +-180 degrees of longitude.
struct ViewBox {
  host_abi::OwnPosition lowCorner;
  host_abi::OwnPosition highCorner;
};

constexpr std::size_t kCaptionBytes = 128;

struct MapState {
  // Degrees from the centre to the view box edge are 0.8 x rangeFactor.
  double rangeFactor = 5.0;
  double minRange = 0.0;  // rangeFactor / 32 at load, set by MapDisplay
  // Arc-seconds of movement on either axis beyond which both layers rebuild.
  std::int32_t redrawThreshold = 0;
  std::int32_t coastRebuild = 1;
  std::int32_t riverRebuild = 1;
  double coastProgress = 0.0;
  double riverProgress = 0.0;
  host_abi::OwnPosition ownPosition{};         // arc-seconds
  host_abi::OwnPosition lastRedrawPosition{};  // arc-seconds
  double centreLatitude = 0.0;                 // degrees
  double centreLongitude = 0.0;                // degrees, -180 up to just below 180
  ViewBox viewBox{};
  double scale = 0.0;      // pixels per degree
  float scanTimer = 0.0F;  // seconds of frame time since the last scan
  std::int32_t closeBoxLeft = 180;
  std::int32_t closeBoxBottom = 37;
  char caption[kCaptionBytes] = {};
};
