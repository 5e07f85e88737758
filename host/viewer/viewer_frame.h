// The viewer's picture at one pixel per canvas pixel: the plug-in's map
// canvas on the left (or a dim area with a hint while the map window is
// closed), and the viewer's own status panel on the right. The window
// program scales the whole picture up by whole numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "link/host_abi.h"
#include "rgb_image.h"

namespace tolvern_host::viewer {

constexpr std::int32_t kMapSide = host_abi::kMapWindowWidth;  // 200 by 200 canvas pixels
constexpr std::int32_t kPanelWidth = 128;
constexpr std::int32_t kFrameWidth = kMapSide + kPanelWidth;
constexpr std::int32_t kFrameHeight = kMapSide;

constexpr std::uint32_t kClosedMapColour = 0x00202428;
constexpr std::uint32_t kHintColour = 0x00A0A8B0;
constexpr std::uint32_t kPanelColour = 0x00101418;
constexpr std::uint32_t kPanelTextColour = 0x00D8E0E8;
constexpr std::uint32_t kPanelRuleColour = 0x00505860;

constexpr char kClosedMapHint[] = "press X";
// Text cells of the panel start here (panel pixels), one line per glyph
// height plus kPanelLineGap.
constexpr std::int32_t kPanelTextLeft = 6;
constexpr std::int32_t kPanelTextTop = 4;
constexpr std::int32_t kPanelLineGap = 1;

struct PanelState {
  double latitudeDegrees = 0.0;
  double longitudeDegrees = 0.0;  // east positive
  double headingDegrees = 0.0;
  double speedKnots = 0.0;
  std::string rangeCaption;  // what the plug-in last drew, e.g. "RANGE 150 NM"
  bool mapOpen = false;
  std::size_t trafficCount = 0;
  double framesPerSecond = 0.0;
};

// The panel's lines of text, top to bottom.
std::vector<std::string> PanelLines(const PanelState& state);

// The position of line number index of the panel, in frame pixels.
std::int32_t PanelLineTop(const BitmapFont& font, std::int32_t index);

// The whole picture. map is the plug-in's last presented canvas, used when
// mapOpen and it has the map's size; font may be unloaded (then no text).
RgbImage ComposeFrame(const RgbImage& map, bool mapOpen, const std::vector<std::string>& panelLines,
                      const BitmapFont& font);

}  // namespace tolvern_host::viewer
