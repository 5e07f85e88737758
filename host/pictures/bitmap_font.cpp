/*
 * Turns the bytes of a PSF console font into packed glyph bitmaps and draws text from them. Parse
 * copies the bitmaps and fills glyphOf_, which leads from a byte of text to a glyph index or
 * kNoGlyph; GlyphBit reads one pixel through that map, and Draw asks it for each pixel of each
 * cell. Parse must succeed first: until then loaded() is false and nothing is drawn.
 */
#include "bitmap_font.h"

#include "pbm_image.h"
#include "pixel_write.h"

namespace tolvern_host {

namespace {

// Reads a little-endian word byte by byte, so neither alignment nor the machine's byte order
// matters. The caller makes sure that at + 3 is inside the vector.
std::uint32_t Le32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

// Decodes one UTF-8 character at bytes[at..end); 0xFFFFFFFF on bad input.
std::uint32_t NextUtf8(const std::vector<unsigned char>& bytes, std::size_t& at, std::size_t end) {
  // The caller guarantees at < end. At least this byte is consumed even on bad input, so a loop
  // over the table moves forward.
  unsigned char lead = bytes[at++];
  int more = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (more < 0) {
    return 0xFFFFFFFFu;
  }
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
  // bytes. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
  std::uint32_t code = more == 0 ? lead : lead & (0x3Fu >> more);
  for (int i = 0; i < more; ++i) {
    // A byte that does not continue the character is left unread, so an end mark 0xFF after a
    // cut-off character is still seen by the caller.
    if (at >= end || (bytes[at] & 0xC0) != 0x80) {
      return 0xFFFFFFFFu;
    }
    code = (code << 6) | (bytes[at++] & 0x3Fu);
  }
  return code;
}

}  // namespace

std::string BitmapFont::Parse(const std::vector<unsigned char>& bytes) {
  // A zero width makes loaded() false, and it is set again only after the header has passed its
  // checks, so a failed Parse leaves an unloaded font.
  width_ = height_ = 0;
  glyphs_.clear();
  std::size_t tableStart = 0;
  bool hasTable = false;
  bool psf2 = false;
  if (bytes.size() >= 32 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A && bytes[3] == 0x86) {
    psf2 = true;
    std::uint32_t headerSize = Le32(bytes, 8);
    std::uint32_t flags = Le32(bytes, 12);
    glyphCount_ = Le32(bytes, 16);
    glyphBytes_ = Le32(bytes, 20);
    std::uint32_t h = Le32(bytes, 24);
    std::uint32_t w = Le32(bytes, 28);
    // The order matters: with w and h not zero, the size test also proves glyphBytes_ is not zero
    // before it divides. A 12 by 24 glyph needs 2 bytes per row and so 48 in all. A header size
    // beyond the file wraps the subtraction and is caught by the last test.
    if (w == 0 || h == 0 || w > 64 || h > 64 || glyphCount_ == 0 || glyphCount_ > 65536 ||
        glyphBytes_ != h * ((w + 7) / 8) || headerSize < 32 ||
        (bytes.size() - headerSize) / glyphBytes_ < glyphCount_ || headerSize > bytes.size()) {
      return "bad PSF2 header";
    }
    width_ = static_cast<std::int32_t>(w);
    height_ = static_cast<std::int32_t>(h);
    bytesPerRow_ = (w + 7) / 8;
    glyphs_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerSize),
                   bytes.begin() + static_cast<std::ptrdiff_t>(headerSize + glyphCount_ * glyphBytes_));
    tableStart = headerSize + glyphCount_ * glyphBytes_;
    hasTable = (flags & 1u) != 0;
  } else if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    unsigned char mode = bytes[2];
    glyphCount_ = (mode & 1u) != 0 ? 512 : 256;
    glyphBytes_ = bytes[3];
    // Dividing the bytes after the 4-byte header by the glyph size counts the whole glyphs
    // present; fewer than the mode byte promises is an error.
    if (glyphBytes_ == 0 || (bytes.size() - 4) / glyphBytes_ < glyphCount_) {
      return "bad PSF1 header";
    }
    width_ = 8;
    height_ = static_cast<std::int32_t>(glyphBytes_);
    bytesPerRow_ = 1;
    glyphs_.assign(bytes.begin() + 4, bytes.begin() + static_cast<std::ptrdiff_t>(4 + glyphCount_ * glyphBytes_));
    tableStart = 4 + glyphCount_ * glyphBytes_;
    hasTable = (mode & 2u) != 0;
  } else {
    return "not a PSF1 or PSF2 font";
  }

  // Without a table a glyph's index is its character's code; with one,
  // characters the table does not list have no glyph and draw blank.
  for (std::uint32_t i = 0; i < 256; ++i) {
    glyphOf_[i] = hasTable || i >= glyphCount_ ? kNoGlyph : i;
  }
  if (hasTable) {
    // The table lists, glyph by glyph, the characters the glyph shows;
    // the first glyph that lists a Latin-1 character draws it.
    std::array<bool, 256> mapped{};
    std::size_t at = tableStart;
    for (std::uint32_t glyph = 0; glyph < glyphCount_ && at < bytes.size(); ++glyph) {
      // Set once a sequence of several characters begins. From there to the end of this glyph's
      // entry the codes are read but not mapped, since the glyph shows the combination and not
      // each character alone.
      bool inSequence = false;
      while (at < bytes.size()) {
        std::uint32_t code = 0;
        if (psf2) {
          if (bytes[at] == 0xFF) {
            ++at;
            break;
          }
          if (bytes[at] == 0xFE) {
            ++at;
            inSequence = true;
            continue;
          }
          // Bad input comes back as 0xFFFFFFFF, which fails the code < 256 test below and is
          // skipped without giving up the rest of the table.
          code = NextUtf8(bytes, at, bytes.size());
        } else {
          // A lone last byte cannot form a 16-bit code; moving to the end stops both loops and
          // keeps the mappings made so far.
          if (at + 1 >= bytes.size()) {
            at = bytes.size();
            break;
          }
          code = std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8);
          at += 2;
          if (code == 0xFFFF) break;
          if (code == 0xFFFE) {
            inSequence = true;
            continue;
          }
        }
        if (!inSequence && code < 256 && !mapped[code]) {
          mapped[code] = true;
          glyphOf_[code] = glyph;
        }
      }
    }
  }
  return {};
}

std::string BitmapFont::LoadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  // An unreadable file leaves the font loaded before in place, while one that can be read but not
  // parsed clears it.
  if (!ReadFileBytes(path, bytes)) {
    return "cannot read " + path;
  }
  std::string error = Parse(bytes);
  return error.empty() ? error : path + ": " + error;
}

bool BitmapFont::GlyphBit(unsigned char character, std::int32_t column, std::int32_t row) const {
  if (!loaded() || column < 0 || row < 0 || column >= width_ || row >= height_ || glyphOf_[character] == kNoGlyph) {
    return false;
  }
  // Rows are padded to whole bytes and the highest bit is the leftmost pixel. With 2 bytes per
  // row, column 10 of row 3 is in byte 3 * 2 + 1 = 7 of the glyph, at bit 7 - 2 = 5.
  std::size_t at = static_cast<std::size_t>(glyphOf_[character]) * glyphBytes_ +
                   static_cast<std::size_t>(row) * bytesPerRow_ + static_cast<std::size_t>(column) / 8;
  return (static_cast<unsigned>(glyphs_[at] >> (7 - column % 8)) & 1u) != 0;
}

void BitmapFont::Draw(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour,
                      const std::string& text) const {
  if (!loaded()) {
    return;
  }
  // Held in 64 bits so that a long text or an x near the 32-bit limit cannot overflow as the cells
  // advance. Characters without a glyph take a cell too, and a newline is looked up like any other
  // byte.
  std::int64_t left = x;
  for (char c : text) {
    auto character = static_cast<unsigned char>(c);
    for (std::int32_t row = 0; row < height_; ++row) {
      for (std::int32_t column = 0; column < width_; ++column) {
        if (GlyphBit(character, column, row)) {
          WriteCanvasPixel(canvas, left + column, std::int64_t{y} + row, colour);
        }
      }
    }
    left += width_;
  }
}

}  // namespace tolvern_host
