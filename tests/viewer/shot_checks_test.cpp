/*
 * Tries the picture checks on pictures built in memory, with no window and no plug-in. MapPicture
 * paints the cross and caption, ComposeFrame sets the map beside the panel, and ScaleUp enlarges
 * the result as a window would. The tests then spoil copies of a good picture or ask for the wrong
 * text, so the checks are seen to fail as well as to pass.
 */
#include "shot_checks.h"

#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "viewer_frame.h"

namespace tolvern_viewer_test {
namespace {

namespace viewer = tolvern_host::viewer;

constexpr std::int32_t kScale = 3;

BitmapFont LoadFont() {
  BitmapFont font;
  // ASSERT_EQ cannot be used in a function that returns a value, so a failed load is recorded and
  // the test runs on.
  EXPECT_EQ(font.LoadFile(VIEWER_FONT_PATH), "");
  return font;
}

// A map canvas as the plug-in paints it, reduced to what the checks look
// at: the cross and the caption.
RgbImage MapPicture(const BitmapFont& font, const std::string& caption) {
  RgbImage map(viewer::kMapSide, viewer::kMapSide, 0);
  for (std::int32_t i = 95; i <= 105; ++i) {
    map.Set(i, 100, kCrossColour);
    map.Set(100, i, kCrossColour);
  }
  // The canvas points into map's own pixels, so drawing on it changes the picture that is
  // returned.
  Canvas canvas{map.pixels.data(), map.width, map.height, map.width};
  font.Draw(canvas, kCaptionX, kCaptionY, kSymbolColour, caption);
  return map;
}

RgbImage ScaleUp(const RgbImage& image, std::int32_t scale) {
  RgbImage big(image.width * scale, image.height * scale);
  for (std::int32_t y = 0; y < big.height; ++y) {
    for (std::int32_t x = 0; x < big.width; ++x) {
      // Whole-number division gives every cell one colour: at scale 3, window columns 3, 4 and 5
      // all read image column 1.
      big.Set(x, y, image.at(x / scale, y / scale));
    }
  }
  return big;
}

// The caption goes into both the map and the panel. With open false the map is still painted,
// cross included, and it is left to ComposeFrame to hide it.
RgbImage Shot(const BitmapFont& font, const std::string& caption, bool open = true) {
  viewer::PanelState panel;
  panel.rangeCaption = caption;
  panel.mapOpen = open;
  return ScaleUp(viewer::ComposeFrame(MapPicture(font, caption), open, viewer::PanelLines(panel), font), kScale);
}

TEST(ShotChecks, FindsTheWholeCrossAndNothingOfAClosedMap) {
  BitmapFont font = LoadFont();
  RgbImage open = Shot(font, "RANGE 150 NM");
  EXPECT_EQ(CountCrossCells(open, kScale), kCrossPixels);
  EXPECT_EQ(CountCrossCells(Shot(font, "RANGE 150 NM", false), kScale), 0);

  RgbImage missingEnd = open;  // the cross's right end painted over
  for (std::int32_t dy = 0; dy < kScale; ++dy)
    for (std::int32_t dx = 0; dx < kScale; ++dx) missingEnd.Set(105 * kScale + dx, 100 * kScale + dy, 0);
  EXPECT_EQ(CountCrossCells(missingEnd, kScale), kCrossPixels - 1);

  RgbImage smeared = open;  // one window pixel of the centre cell off: not a clean scale-up
  // This is window pixel (302, 301), not the cell's top-left at (300, 300), so the cell still
  // reads as red and only the uniform flag can reject it.
  smeared.Set(100 * kScale + 2, 100 * kScale + 1, 0x00FF0101);
  EXPECT_EQ(CountCrossCells(smeared, kScale), kCrossPixels - 1);
}

TEST(ShotChecks, TellsOneCaptionFromAnother) {
  BitmapFont font = LoadFont();
  RgbImage wide = Shot(font, "RANGE 150 NM");
  RgbImage narrow = Shot(font, "RANGE 075 NM");
  EXPECT_EQ(CheckText(wide, kScale, font, "RANGE 150 NM", kCaptionX, kCaptionY, kSymbolColour), "");
  EXPECT_EQ(CheckText(narrow, kScale, font, "RANGE 075 NM", kCaptionX, kCaptionY, kSymbolColour), "");
  // The two captions share most of their letters, so the digits alone must make the check fail.
  std::string why = CheckText(wide, kScale, font, "RANGE 075 NM", kCaptionX, kCaptionY, kSymbolColour);
  EXPECT_NE(why.find("\"RANGE 075 NM\" is not there"), std::string::npos) << why;
  // One pixel off in place is a different picture.
  EXPECT_NE(CheckText(wide, kScale, font, "RANGE 150 NM", kCaptionX + 1, kCaptionY, kSymbolColour), "");

  RgbImage stray = wide;  // a symbol-coloured cell inside the text's box where no glyph has a bit
  std::int32_t x = kCaptionX + 5 * font.glyphWidth();  // the space after "RANGE"
  for (std::int32_t dy = 0; dy < kScale; ++dy)
    for (std::int32_t dx = 0; dx < kScale; ++dx)
      stray.Set(x * kScale + dx, (kCaptionY + 2) * kScale + dy, kSymbolColour);
  // The caption's own pixels are untouched, so only the rule for unset glyph bits can catch this.
  EXPECT_NE(CheckText(stray, kScale, font, "RANGE 150 NM", kCaptionX, kCaptionY, kSymbolColour), "");

  // Both captions have 12 characters, so one box covers either of them.
  std::int32_t captionEnd = kCaptionX + 12 * font.glyphWidth();
  std::int32_t captionBottom = kCaptionY + font.glyphHeight();
  EXPECT_GT(CountDifferentCells(wide, narrow, kScale, kCaptionX, kCaptionY, captionEnd, captionBottom), 0);
  // The rows above the caption hold the cross and nothing that depends on the range, so they must
  // match exactly.
  EXPECT_EQ(CountDifferentCells(wide, narrow, kScale, 0, 0, viewer::kMapSide, kCaptionY), 0);
}

TEST(ShotChecks, ReadsPanelLinesWhereTheViewerDrawsThem) {
  BitmapFont font = LoadFont();
  RgbImage open = Shot(font, "RANGE 150 NM");
  auto panelLine = [&](std::int32_t line, const std::string& text) {
    // The panel begins at column kMapSide, so its text offset is added to that.
    return CheckText(open, kScale, font, text, viewer::kMapSide + viewer::kPanelTextLeft,
                     viewer::PanelLineTop(font, line), viewer::kPanelTextColour);
  };
  EXPECT_EQ(panelLine(4, "RANGE 150 NM"), "");
  EXPECT_EQ(panelLine(5, "MAP OPEN"), "");
  // "MAP " matches in both texts; the letters after it must give the difference away.
  EXPECT_NE(panelLine(5, "MAP CLOSED"), "");
  EXPECT_NE(panelLine(4, "MAP OPEN"), "");
}

}  // namespace
}  // namespace tolvern_viewer_test
