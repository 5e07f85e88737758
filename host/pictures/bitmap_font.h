// A console bitmap font in PSF1 or PSF2 form (uncompressed), as the host's
// text renderer uses it: one glyph per byte of text, drawn cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace tolvern_host {

class BitmapFont {
 public:
  // Parses the bytes of a PSF file; an empty string on success.
  std::string Parse(const std::vector<unsigned char>& bytes);
  std::string LoadFile(const std::string& path);

  std::int32_t glyphWidth() const { return width_; }
  std::int32_t glyphHeight() const { return height_; }
  bool loaded() const { return width_ > 0; }

  // Draws text (Latin-1 bytes) with its top-left at (x, y), one cell per
  // character, set bits in colour; pixels outside the canvas are skipped.
  // A canvas without pixels gets nothing.
  void Draw(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour, const std::string& text) const;
  bool GlyphBit(unsigned char character, std::int32_t column, std::int32_t row) const;

 private:
  static constexpr std::uint32_t kNoGlyph = 0xFFFFFFFFu;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint32_t bytesPerRow_ = 0;
  std::uint32_t glyphBytes_ = 0;
  std::uint32_t glyphCount_ = 0;
  std::vector<unsigned char> glyphs_;
  std::array<std::uint32_t, 256> glyphOf_{};  // Latin-1 code -> glyph index
};

}  // namespace tolvern_host
