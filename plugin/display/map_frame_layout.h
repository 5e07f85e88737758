// The frame's layout: where the own position, the cross, the rings, the
// caption and the boxes stand on the canvas, and how far the view box
// reaches, for the frame and for the layers drawn in it.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "link/host_abi.h"

namespace map_frame {
constexpr std::int32_t kCentre = 100;        // pixel of the own position, both axes
constexpr double kLongitudeWrap = 648000.0;  // arc-seconds; from here on a longitude reads as west
constexpr double kFullCircle = 1296000.0;    // arc-seconds
using host_abi::kArcSecondsPerDegree;
constexpr double kViewBoxReach = 0.8;                         // x rangeFactor, degrees
constexpr double kRangeMargin = static_cast<double>(0.005F);  // the single-precision value, widened
constexpr double kPixelsToEdge = 100.0;
constexpr double kNauticalMilesPerRange = 30.0;
constexpr std::int32_t kCaptionX = 30;
constexpr std::int32_t kCaptionY = 160;
constexpr std::int32_t kCrossArm = 5;
constexpr std::int32_t kOuterRing = 50;
constexpr std::int32_t kInnerRing = 25;
constexpr double kScanInterval = 5.0;        // seconds of frame time
constexpr std::int32_t kBoxLowBound = 20;    // exclusive, both axes
constexpr std::int32_t kBoxHighBound = 180;  // exclusive, both axes
constexpr std::int32_t kTitleRule = 17;      // row of the title rule and the close box's top
constexpr std::int32_t kWindowRight = 200;   // right end of the white lines
constexpr Colour kWhite = PackColour(255, 255, 255);
}  // namespace map_frame
