/*
 * Turns the viewer's state into pixels in two steps: PanelLines formats the status values as text,
 * and ComposeFrame paints the map or its plain substitute, the dividing rule and those lines into
 * one new image. Text goes on last, over the painted areas, and is left out when the font is not
 * loaded. Nothing is kept between calls.
 */
#include "viewer_frame.h"

#include <cmath>
#include <cstdio>

#include "canvas/canvas.h"

namespace tolvern_host::viewer {

namespace {

// Drawing on the canvas lands in the image's own pixels, so the image must outlive the canvas and
// keep its buffer meanwhile.
Canvas CanvasOf(RgbImage& image) { return Canvas{image.pixels.data(), image.width, image.height, image.width}; }

// value with decimals places, right-aligned in width characters (zeros in
// front when zeroPadded).
std::string Fixed(double value, int width, int decimals, bool zeroPadded = false) {
  char text[48];
  if (zeroPadded) {
    std::snprintf(text, sizeof text, "%0*.*f", width, decimals, value);
  } else {
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  }
  return text;
}

std::string LatitudeText(double degrees) {
  // The hemisphere letter carries the sign, so the number is printed without one: -33.5 gives "LAT
  // 33.5000 S".
  return "LAT " + Fixed(std::fabs(degrees), 8, 4) + (degrees < 0.0 ? " S" : " N");
}

std::string LongitudeText(double degrees) {
  return "LON " + Fixed(std::fabs(degrees), 8, 4) + (degrees < 0.0 ? " W" : " E");
}

}  // namespace

std::vector<std::string> PanelLines(const PanelState& state) {
  std::vector<std::string> lines;
  lines.push_back(LatitudeText(state.latitudeDegrees));
  lines.push_back(LongitudeText(state.longitudeDegrees));
  // Whole degrees and knots, as the host's own gauges show them; a heading
  // that rounds up to 360 reads 000.
  double heading = std::floor(state.headingDegrees + 0.5);
  // The value is rounded before this test, so 359.6 becomes 360 and prints as 000, while 7.4
  // prints as 007.
  lines.push_back("HDG " + Fixed(heading >= 360.0 ? 0.0 : heading, 3, 0, true));
  lines.push_back("SPD " + Fixed(state.speedKnots, 4, 0) + " KT");
  lines.push_back(state.rangeCaption.empty() ? std::string("RANGE --- NM") : state.rangeCaption);
  lines.push_back(std::string("MAP ") + (state.mapOpen ? "OPEN" : "CLOSED"));
  lines.push_back("TRAFFIC " + std::to_string(state.trafficCount));
  lines.push_back("FPS " + Fixed(state.framesPerSecond, 5, 1));
  lines.push_back("");
  lines.push_back("X/D   map");
  lines.push_back("ARROWS fly");
  lines.push_back("+/-   traffic");
  lines.push_back("P     save PNG");
  return lines;
}

std::int32_t PanelLineTop(const BitmapFont& font, std::int32_t index) {
  return kPanelTextTop + index * (font.glyphHeight() + kPanelLineGap);
}

RgbImage ComposeFrame(const RgbImage& map, bool mapOpen, const std::vector<std::string>& panelLines,
                      const BitmapFont& font) {
  RgbImage frame(kFrameWidth, kFrameHeight, kPanelColour);
  // The size test keeps map.at inside the image, for instance while the map is still the empty
  // image a session starts with.
  bool showMap = mapOpen && map.width == kMapSide && map.height == kMapSide;
  for (std::int32_t y = 0; y < kMapSide; ++y) {
    for (std::int32_t x = 0; x < kMapSide; ++x) {
      frame.Set(x, y, showMap ? map.at(x, y) : kClosedMapColour);
    }
  }
  for (std::int32_t y = 0; y < kFrameHeight; ++y) {
    frame.Set(kMapSide, y, kPanelRuleColour);
  }
  if (!font.loaded()) {
    return frame;
  }
  Canvas canvas = CanvasOf(frame);
  if (!showMap) {
    // sizeof counts the closing zero of the literal, hence the minus one: seven characters for
    // "press X".
    std::int32_t width = font.glyphWidth() * static_cast<std::int32_t>(sizeof kClosedMapHint - 1);
    font.Draw(canvas, (kMapSide - width) / 2, (kMapSide - font.glyphHeight()) / 2, kHintColour, kClosedMapHint);
  }
  std::int32_t index = 0;
  for (const std::string& line : panelLines) {
    font.Draw(canvas, kMapSide + kPanelTextLeft, PanelLineTop(font, index), kPanelTextColour, line);
    ++index;
  }
  return frame;
}

}  // namespace tolvern_host::viewer
