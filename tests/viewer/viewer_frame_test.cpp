/*
 * Checks the viewer's frame without a window or plug-in: first the panel's text for a given state,
 * then the pixels ComposeFrame produces for an open and a closed map. The maps are made by hand,
 * and the layout test leaves its font unloaded so that no text covers the pixels it compares.
 */
#include "viewer_frame.h"

#include <gtest/gtest.h>

namespace tolvern_host::viewer {
namespace {

TEST(ViewerFrame, PanelLinesShowTheState) {
  PanelState state;
  state.latitudeDegrees = -33.86787;
  state.longitudeDegrees = -151.20732;
  state.headingDegrees = 359.6;  // rounds to 360, shown as 000
  state.speedKnots = 450.0;
  state.rangeCaption = "RANGE 075 NM";
  state.mapOpen = true;
  state.trafficCount = 12;
  state.framesPerSecond = 29.96;
  std::vector<std::string> lines = PanelLines(state);
  // The lines are indexed up to 7 below, so a shorter list has to end the test here.
  ASSERT_GE(lines.size(), 8u);
  // The sign turns into the letter, and the number is padded to eight places so that latitude and
  // longitude line up.
  EXPECT_EQ(lines[0], "LAT  33.8679 S");
  EXPECT_EQ(lines[1], "LON 151.2073 W");
  EXPECT_EQ(lines[2], "HDG 000");
  EXPECT_EQ(lines[3], "SPD  450 KT");
  EXPECT_EQ(lines[4], "RANGE 075 NM");
  EXPECT_EQ(lines[5], "MAP OPEN");
  EXPECT_EQ(lines[6], "TRAFFIC 12");
  EXPECT_EQ(lines[7], "FPS  30.0");

  PanelState start;  // before the plug-in drew any caption
  start.latitudeDegrees = 47.0;
  start.longitudeDegrees = 8.0;
  start.headingDegrees = 5.0;
  lines = PanelLines(start);
  EXPECT_EQ(lines[0], "LAT  47.0000 N");
  EXPECT_EQ(lines[1], "LON   8.0000 E");
  EXPECT_EQ(lines[2], "HDG 005");
  EXPECT_EQ(lines[4], "RANGE --- NM");
  EXPECT_EQ(lines[5], "MAP CLOSED");
  // Every line fits the panel.
  for (const std::string& line : lines) {
    // At 6 pixels a character, the 14 characters of "LAT  47.0000 N" need 84 pixels.
    EXPECT_LE(static_cast<std::int32_t>(line.size()) * 6, kPanelWidth - kPanelTextLeft) << line;
  }
}

TEST(ViewerFrame, ShowsTheMapOnlyWhileOpen) {
  RgbImage map(kMapSide, kMapSide, 0x00123456);
  // Opposite corners get colours of their own, so a shifted or mirrored map would not pass.
  map.Set(0, 0, 0x00FF0000);
  map.Set(199, 199, 0x0000FF00);
  BitmapFont noFont;
  RgbImage open = ComposeFrame(map, true, {}, noFont);
  ASSERT_EQ(open.width, kFrameWidth);
  ASSERT_EQ(open.height, kFrameHeight);
  EXPECT_EQ(open.at(0, 0), 0x00FF0000u);
  EXPECT_EQ(open.at(199, 199), 0x0000FF00u);
  EXPECT_EQ(open.at(100, 100), 0x00123456u);
  EXPECT_EQ(open.at(kMapSide, 50), kPanelRuleColour);
  EXPECT_EQ(open.at(kMapSide + 60, 190), kPanelColour);

  RgbImage closed = ComposeFrame(map, false, {}, noFont);
  // A map of the wrong size is shown as closed even though open is true.
  RgbImage wrongSize = ComposeFrame(RgbImage(10, 10, 0x00FFFFFF), true, {}, noFont);
  for (const RgbImage* frame : {&closed, &wrongSize}) {
    for (std::int32_t y = 0; y < kMapSide; y += 7) {
      for (std::int32_t x = 0; x < kMapSide; x += 7) {
        // Every seventh row and column is sampled, and the assertion stops at the first wrong
        // pixel instead of reporting hundreds.
        ASSERT_EQ(frame->at(x, y), kClosedMapColour) << x << "," << y;
      }
    }
  }
}

TEST(ViewerFrame, ClosedMapShowsTheHint) {
  BitmapFont font;
  ASSERT_EQ(font.LoadFile(VIEWER_FONT_PATH), "");
  // An empty picture will do here, as the map is closed.
  RgbImage closed = ComposeFrame(RgbImage{}, false, {"MAP CLOSED"}, font);
  std::int32_t hintPixels = 0;
  std::int32_t panelText = 0;
  for (std::int32_t y = 0; y < kFrameHeight; ++y) {
    for (std::int32_t x = 0; x < kFrameWidth; ++x) {
      hintPixels += closed.at(x, y) == kHintColour ? 1 : 0;
      panelText += closed.at(x, y) == kPanelTextColour ? 1 : 0;
      if (closed.at(x, y) == kHintColour) {
        // Centred in the map area.
        EXPECT_GT(x, 70);
        EXPECT_LT(x, 130);
        EXPECT_GT(y, 90);
        EXPECT_LT(y, 110);
      }
    }
  }
  // The position checks above pass when no hint pixel exists at all, so this count proves that the
  // hint was drawn.
  EXPECT_GT(hintPixels, 20);
  EXPECT_GT(panelText, 20);
}

}  // namespace
}  // namespace tolvern_host::viewer
