// Text for the legend of a checker's picture, in a built-in 3x5 font, so
// that the picture needs no font file beside the program: digits, '.',
// ':', '-', '/', space and the lower-case letters a to z.
#pragma once

#include <cstdint>
#include <string>

#include "rgb_image.h"

namespace linesetcheck {

// Pixels of text drawn at `scale`: each glyph 3 x scale wide with one
// column of space, 5 x scale high.
std::int32_t LegendTextWidth(const std::string& text, std::int32_t scale);
constexpr std::int32_t LegendTextHeight(std::int32_t scale) { return 5 * scale; }

// Draws `text` with its top-left corner at (x, y); characters the font
// lacks are left as space, pixels off the image are skipped.
void DrawLegendText(tolvern_host::RgbImage& image, std::int32_t x, std::int32_t y, const std::string& text,
                    std::int32_t scale, std::uint32_t colour);

}  // namespace linesetcheck
