/*
 * Writes short labels into an image from a table of 3x5 glyphs. A character takes a cell 4 x scale
 * wide, three glyph columns and one blank, and both the measuring and the drawing place cells by
 * the character's index in the text. The two therefore agree for characters without a glyph as
 * well, and a caller can align a label from its width alone.
 */
#include "legend_text.h"

#include <cstring>

namespace linesetcheck {

namespace {

struct Glyph {
  char character;
  // Drawing reads columns 0 to 2 of all five rows unchecked, so a row needs exactly three
  // characters.
  const char* rows[5];  // '#' a set pixel
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'.', {"...", "...", "...", "...", ".#."}}, {':', {"...", ".#.", "...", ".#.", "..."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'a', {"...", "##.", "..#", "###", "###"}}, {'b', {"#..", "#..", "###", "#.#", "###"}},
    {'c', {"...", "###", "#..", "#..", "###"}}, {'d', {"..#", "..#", "###", "#.#", "###"}},
    {'e', {"...", "###", "###", "#..", "###"}}, {'f', {".##", "#..", "###", "#..", "#.."}},
    {'g', {"...", "###", "#.#", "###", "..#"}}, {'h', {"#..", "#..", "###", "#.#", "#.#"}},
    {'i', {".#.", "...", ".#.", ".#.", ".#."}}, {'j', {"..#", "...", "..#", "#.#", "###"}},
    {'k', {"#..", "#.#", "##.", "#.#", "#.#"}}, {'l', {"##.", ".#.", ".#.", ".#.", "###"}},
    {'m', {"...", "###", "###", "#.#", "#.#"}}, {'n', {"...", "##.", "#.#", "#.#", "#.#"}},
    {'o', {"...", "###", "#.#", "#.#", "###"}}, {'p', {"...", "###", "#.#", "###", "#.."}},
    {'q', {"...", "###", "#.#", "###", "..#"}}, {'r', {"...", "###", "#..", "#..", "#.."}},
    {'s', {"...", "###", "##.", "..#", "###"}}, {'t', {".#.", "###", ".#.", ".#.", ".##"}},
    {'u', {"...", "#.#", "#.#", "#.#", "###"}}, {'v', {"...", "#.#", "#.#", "#.#", ".#."}},
    {'w', {"...", "#.#", "#.#", "###", "###"}}, {'x', {"...", "#.#", ".#.", ".#.", "#.#"}},
    {'y', {"...", "#.#", "###", "..#", "###"}}, {'z', {"...", "###", ".#.", "#..", "###"}},
};
// clang-format on

const Glyph* GlyphOf(char character) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.character == character) {
      return &glyph;
    }
  }
  // An upper-case letter or a space ends here, since the table holds neither; a label in capitals
  // would come out blank.
  return nullptr;
}

}  // namespace

// The blank column after the last glyph is counted: 6 characters at scale 2 give 48, the last 2
// pixels of them empty.
std::int32_t LegendTextWidth(const std::string& text, std::int32_t scale) {
  return static_cast<std::int32_t>(text.size()) * 4 * scale;
}

void DrawLegendText(tolvern_host::RgbImage& image, std::int32_t x, std::int32_t y, const std::string& text,
                    std::int32_t scale, std::uint32_t colour) {
  for (std::size_t c = 0; c < text.size(); ++c) {
    const Glyph* glyph = GlyphOf(text[c]);
    if (glyph == nullptr) {
      continue;
    }
    // Taken from the index, not from a running position, so a skipped character still leaves its
    // gap.
    const std::int32_t left = x + static_cast<std::int32_t>(c) * 4 * scale;
    for (std::int32_t row = 0; row < 5; ++row) {
      for (std::int32_t column = 0; column < 3; ++column) {
        if (glyph->rows[row][column] != '#') {
          continue;
        }
        // One glyph pixel becomes a square of scale x scale image pixels.
        for (std::int32_t dy = 0; dy < scale; ++dy) {
          for (std::int32_t dx = 0; dx < scale; ++dx) {
            image.Set(left + column * scale + dx, y + row * scale + dy, colour);
          }
        }
      }
    }
  }
}

}  // namespace linesetcheck
