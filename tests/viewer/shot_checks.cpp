/*
 * Reads an enlarged window picture back as canvas pixels and compares them with the centre cross,
 * a rendered text or a second picture. CellColour reduces one canvas pixel to a colour and a
 * uniform flag, and both the cross count and the text check go through it. CountDifferentCells
 * compares the window pixels of two pictures directly, so it needs no expected colours.
 */
#include "shot_checks.h"

#include <cstdio>

namespace tolvern_viewer_test {

namespace {

std::string Hex(std::uint32_t colour) {
  // A full 32-bit value takes eight digits, so the longest text is 11 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", colour);
  return text;
}

bool CellInside(const RgbImage& shot, std::int32_t scale, std::int32_t x, std::int32_t y) {
  // The far edges are exclusive: at scale 3 canvas pixel 199 ends at 600 and still fits a picture
  // 600 wide.
  return scale > 0 && x >= 0 && y >= 0 && (x + 1) * scale <= shot.width && (y + 1) * scale <= shot.height;
}

}  // namespace

std::uint32_t CellColour(const RgbImage& shot, std::int32_t scale, std::int32_t x, std::int32_t y, bool& uniform) {
  if (!CellInside(shot, scale, x, y)) {
    uniform = false;
    // Zero is also plain black, so only the uniform flag tells an outside cell from a black one.
    return 0;
  }
  std::uint32_t first = shot.at(x * scale, y * scale);
  uniform = true;
  for (std::int32_t dy = 0; dy < scale; ++dy) {
    for (std::int32_t dx = 0; dx < scale; ++dx) {
      if (shot.at(x * scale + dx, y * scale + dy) != first) {
        uniform = false;
      }
    }
  }
  return first;
}

std::int32_t CountCrossCells(const RgbImage& shot, std::int32_t scale) {
  std::int32_t count = 0;
  for (std::int32_t i = 95; i <= 105; ++i) {
    bool uniform = false;
    if (CellColour(shot, scale, i, 100, uniform) == kCrossColour && uniform) {
      ++count;
    }
    // The centre belongs to both arms and is skipped here, giving 11 + 10 = 21 cells.
    if (i != 100 && CellColour(shot, scale, 100, i, uniform) == kCrossColour && uniform) {
      ++count;
    }
  }
  return count;
}

std::string CheckText(const RgbImage& shot, std::int32_t scale, const BitmapFont& font, const std::string& text,
                      std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (!font.loaded()) {
    return "no font to render \"" + text + "\" with";
  }
  std::int32_t wrong = 0;
  std::int32_t cells = 0;
  std::string first;
  for (std::size_t index = 0; index < text.size(); ++index) {
    // Without the cast, a byte above 127 could become a negative character code where char is
    // signed.
    auto character = static_cast<unsigned char>(text[index]);
    for (std::int32_t row = 0; row < font.glyphHeight(); ++row) {
      for (std::int32_t column = 0; column < font.glyphWidth(); ++column) {
        std::int32_t cx = x + static_cast<std::int32_t>(index) * font.glyphWidth() + column;
        std::int32_t cy = y + row;
        bool expected = font.GlyphBit(character, column, row);
        bool uniform = false;
        std::uint32_t seen = CellColour(shot, scale, cx, cy, uniform);
        ++cells;
        // A set bit needs the whole cell in colour; under an unset bit only the top-left window
        // pixel is compared, and it may be anything but colour.
        bool ok = expected ? (seen == colour && uniform) : seen != colour;
        if (!ok) {
          if (wrong == 0) {
            first = "first at canvas (" + std::to_string(cx) + ", " + std::to_string(cy) + "): " + Hex(seen) +
                    (uniform ? "" : " (cell not uniform)") + (expected ? " where " : " where not ") + Hex(colour) +
                    " was expected";
          }
          ++wrong;
        }
      }
    }
  }
  if (wrong == 0) {
    return {};
  }
  return "\"" + text + "\" is not there: " + std::to_string(wrong) + " of " + std::to_string(cells) +
         " pixels differ, " + first;
}

std::int32_t CountDifferentCells(const RgbImage& a, const RgbImage& b, std::int32_t scale, std::int32_t x0,
                                 std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  std::int32_t count = 0;
  for (std::int32_t y = y0; y < y1; ++y) {
    for (std::int32_t x = x0; x < x1; ++x) {
      bool differs = false;
      // Both loops stop at the first difference, so a cell counts once however many of its window
      // pixels differ.
      for (std::int32_t dy = 0; dy < scale && !differs; ++dy) {
        for (std::int32_t dx = 0; dx < scale && !differs; ++dx) {
          differs = a.at(x * scale + dx, y * scale + dy) != b.at(x * scale + dx, y * scale + dy);
        }
      }
      if (differs) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace tolvern_viewer_test
