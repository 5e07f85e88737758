// Checks on pictures of the viewer's window, taken at a whole-number scale:
// one canvas pixel shows as a scale-by-scale cell of window pixels.
#pragma once

#include <cstdint>
#include <string>

#include "bitmap_font.h"
#include "rgb_image.h"

namespace tolvern_viewer_test {

using tolvern_host::BitmapFont;
using tolvern_host::RgbImage;

constexpr std::uint32_t kCrossColour = 0x00FF0000;   // the plug-in's centre cross
constexpr std::uint32_t kSymbolColour = 0x00719780;  // its caption, rings and boxes
constexpr std::int32_t kCaptionX = 30;               // where it has the caption drawn
constexpr std::int32_t kCaptionY = 160;
constexpr std::int32_t kCrossPixels = 21;  // two arms of 11 through (100, 100)

// The colour of canvas pixel (x, y); uniform is false when the cell's
// window pixels are not all that colour (or the cell lies outside).
std::uint32_t CellColour(const RgbImage& shot, std::int32_t scale, std::int32_t x, std::int32_t y, bool& uniform);

// How many of the cross's 21 canvas pixels show as uniform red cells.
std::int32_t CountCrossCells(const RgbImage& shot, std::int32_t scale);

// Whether text, drawn with font with its top-left at canvas pixel (x, y),
// shows there: every cell under a set glyph bit is uniformly colour, and no
// other cell of the text's box is colour. Returns an empty string when it
// does, else how it differs.
std::string CheckText(const RgbImage& shot, std::int32_t scale, const BitmapFont& font, const std::string& text,
                      std::int32_t x, std::int32_t y, std::uint32_t colour);

// The number of canvas cells in [x0, x1) x [y0, y1) whose window pixels
// differ between the two pictures (which must be the same size).
std::int32_t CountDifferentCells(const RgbImage& a, const RgbImage& b, std::int32_t scale, std::int32_t x0,
                                 std::int32_t y0, std::int32_t x1, std::int32_t y1);

}  // namespace tolvern_viewer_test
