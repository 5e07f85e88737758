/*
 * Checks the host's fonts and images at two levels. The first tests parse small fonts and pictures
 * built in memory, or the real resource files, and compare single bits and pixels with values
 * worked out by hand or by a plain pixel loop. The later ones go through the service slots of a
 * HostStandIn, where a font or image must be loaded by name before it can be drawn, and is freed
 * by name afterwards. There the host's resource records and its list of protocol errors are
 * checked as well as the pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pixel_write.h"
#include "rgb_image.h"
#include "service_calls.h"

using namespace tolvern_host;
using host_abi::ServiceSlot;
using host_test::Service;

namespace {

// Appends the value lowest byte first, whatever the byte order of the machine: 32 becomes 0x20, 0,
// 0, 0.
void Put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A PSF2 font of two 3x2 glyphs whose table says glyph 0 shows "B" and
// glyph 1 shows "A" (and, in a sequence, nothing else).
std::vector<unsigned char> TinyPsf2() {
  // The four magic bytes and the seven 32-bit fields after them make up the 32 bytes given as the
  // header size, so the glyphs start right behind them. The whole font is 42 bytes: header 32,
  // glyphs 4, table 6.
  std::vector<unsigned char> bytes = {0x72, 0xB5, 0x4A, 0x86};
  Put32(bytes, 0);                                      // version
  Put32(bytes, 32);                                     // header size
  Put32(bytes, 1);                                      // has a table
  Put32(bytes, 2);                                      // glyphs
  // Each row is padded to a whole byte, so a glyph 3 wide and 2 high takes 2 bytes, with its
  // pixels in the top three bits of each.
  Put32(bytes, 2);                                      // bytes per glyph
  Put32(bytes, 2);                                      // height
  Put32(bytes, 3);                                      // width
  bytes.insert(bytes.end(), {0b10100000, 0b01000000});  // glyph 0: #.# / .#.
  bytes.insert(bytes.end(), {0b11100000, 0b00000000});  // glyph 1: ### / ...
  // 0xFF ends a glyph's entry and 0xFE starts a sequence within it, so the third entry byte group
  // belongs to glyph 1: "A" alone, then "C" as part of a sequence. The entries follow glyph order,
  // which is how "B" comes to mean glyph 0.
  bytes.insert(bytes.end(), {'B', 0xFF, 'A', 0xFE, 'C', 0xFF});
  return bytes;
}

// Rows run from the top down, each ended by a newline. Any non-zero pixel shows as '#', so this
// compares shapes and not colours.
std::string Picture(const HostCanvas& canvas) {
  std::string rows;
  for (std::int32_t y = 0; y < canvas.height(); ++y) {
    for (std::int32_t x = 0; x < canvas.width(); ++x) rows += canvas.pixel(x, y) != 0 ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

TEST(BitmapFont, Psf2TableChoosesGlyphsAndTextIsClipped) {
  BitmapFont font;
  ASSERT_EQ(font.Parse(TinyPsf2()), "");
  EXPECT_EQ(font.glyphWidth(), 3);
  EXPECT_EQ(font.glyphHeight(), 2);
  HostCanvas canvas(7, 3);
  // The cells start at columns -1, 2 and 5. In the upper row the first B keeps only column 1, the
  // A fills 2 to 4 and the last B keeps column 5, its column 7 being off the canvas. In the lower
  // row the two Bs leave columns 0 and 6.
  font.Draw(*canvas.canvas(), -1, 1, 0x00FFFFFF, "BAB");  // first column and the last cell's end clipped
  EXPECT_EQ(Picture(canvas),
            ".......\n"
            ".#####.\n"
            "#.....#\n");
  EXPECT_TRUE(canvas.guardsIntact());
  // "C" appears only inside a sequence, "Z" nowhere: no glyph, drawn blank.
  EXPECT_FALSE(font.GlyphBit('C', 0, 0));
  EXPECT_FALSE(font.GlyphBit('Z', 0, 0));
}

TEST(BitmapFont, Psf1AndBadHeaders) {
  std::vector<unsigned char> psf1 = {0x36, 0x04, 0x00, 0x01};  // 256 glyphs of 8x1, no table
  // Each glyph's single row is its own number, so the picture tells which glyph was picked. 0x81
  // is 10000001: with the top bit leftmost, columns 0 and 7 are set and column 6 is not.
  for (int glyph = 0; glyph < 256; ++glyph) psf1.push_back(static_cast<unsigned char>(glyph));
  BitmapFont font;
  ASSERT_EQ(font.Parse(psf1), "");
  EXPECT_EQ(font.glyphWidth(), 8);
  EXPECT_TRUE(font.GlyphBit(0x81, 0, 0));
  EXPECT_TRUE(font.GlyphBit(0x81, 7, 0));
  EXPECT_FALSE(font.GlyphBit(0x81, 6, 0));
  EXPECT_NE(font.Parse({0x36, 0x04, 0x00, 0x01, 0x00}), "");  // glyphs cut short
  std::vector<unsigned char> cut = TinyPsf2();
  // Keeps the full header and one of the four glyph bytes it promises.
  cut.resize(33);
  EXPECT_NE(font.Parse(cut), "");
  EXPECT_NE(font.Parse({'P', '1'}), "");
}

TEST(BitmapFont, TheBuiltFontIsAConsoleFontWithAsciiGlyphs) {
  BitmapFont font;
  ASSERT_EQ(font.LoadFile(HostStandIn::DefaultResourcesFolder() + "/FTTINY7.RAW"), "");
  EXPECT_EQ(font.glyphWidth(), 6);
  EXPECT_EQ(font.glyphHeight(), 12);
  // Counts the set bits in a character's 6 by 12 cell.
  auto bits = [&](unsigned char c) {
    int n = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 6; ++x) n += font.GlyphBit(c, x, y) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(bits(' '), 0);
  EXPECT_GT(bits('H'), 10);
  EXPECT_GT(bits('0'), 10);
  // "-" is one horizontal stroke: all its bits lie in one row.
  int rows = 0;
  for (int y = 0; y < 12; ++y) {
    bool any = false;
    for (int x = 0; x < 6; ++x) any = any || font.GlyphBit('-', x, y);
    rows += any ? 1 : 0;
  }
  EXPECT_EQ(rows, 1);
}

TEST(PbmImage, PlainAndRawGiveTheSameBits) {
  const char plain[] = "P1\n# comment\n5 2\n1 0 0 0 1\n01110\n";
  // A raw row is padded to a whole byte, top bit first: 10001000 holds 1 0 0 0 1 and three padding
  // bits. The plain text spells the same rows once with spaces between the digits and once
  // without.
  const unsigned char raw[] = {'P', '4', '\n', '5', ' ', '2', '\n', 0b10001000, 0b01110000};
  PbmImage a;
  PbmImage b;
  // The minus one drops the string's closing zero byte, which is not part of the picture; the raw
  // array has none.
  ASSERT_EQ(a.Parse(std::vector<unsigned char>(plain, plain + sizeof plain - 1)), "");
  ASSERT_EQ(b.Parse(std::vector<unsigned char>(raw, raw + sizeof raw)), "");
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(a.bit(x, y), b.bit(x, y)) << x << "," << y;
  EXPECT_TRUE(a.bit(0, 0));
  EXPECT_FALSE(a.bit(1, 0));
  EXPECT_TRUE(a.bit(2, 1));
  // The header asks for 5 times 2, so 10 bits, and only 3 follow.
  const char shortData[] = "P1 5 2 1 0 0";
  EXPECT_NE(a.Parse(std::vector<unsigned char>(shortData, shortData + sizeof shortData - 1)), "");
}

// Draw writes, at every offset, what bit() and WriteCanvasPixel give pixel
// by pixel: the runs of set bits clipped to the canvas, its row padding
// left alone, and nothing into a record without pixels or with a pitch
// below its width.
TEST(PbmImage, DrawWritesWhatEveryBitGivesOnItsOwn) {
  std::mt19937 random(61);
  std::string text = "P1\n37 23\n";
  for (int k = 0; k < 37 * 23; ++k) {
    text += random() % 3 == 0 ? "0 " : "1 ";
  }
  PbmImage image;
  ASSERT_EQ(image.Parse(std::vector<unsigned char>(text.begin(), text.end())), "");
  const struct {
    std::int32_t width, height, pitch;
  } canvases[] = {{50, 40, 50}, {30, 20, 36}, {10, 60, 10}, {50, 40, 49}};
  // The 37 by 23 image meets a canvas that can hold it whole, a smaller one with 6 padding words a
  // row, a narrow tall one, and one whose pitch is below its width. The offsets run from wholly
  // off the left and top, through partly clipped, to past the right edge of every canvas.
  for (const auto& size : canvases) {
    for (std::int32_t y = -30; y <= 45; y += 5) {
      for (std::int32_t x = -40; x <= 55; x += 7) {
        // Both buffers start at 7 instead of 0, so a stray write of zero would show too. The
        // comparison covers the whole buffer, padding included.
        std::vector<std::uint32_t> drawn(static_cast<std::size_t>(size.pitch * size.height), 7);
        std::vector<std::uint32_t> reference = drawn;
        image.Draw(Canvas{drawn.data(), size.width, size.height, size.pitch}, x, y, 0x00ABCDEF);
        const Canvas expected{reference.data(), size.width, size.height, size.pitch};
        for (std::int32_t row = 0; row < image.height(); ++row) {
          for (std::int32_t column = 0; column < image.width(); ++column) {
            if (image.bit(column, row)) {
              // The loop hands over every set bit, on the canvas or not, and leaves the clipping
              // to WriteCanvasPixel. The sums are made in 64 bits.
              WriteCanvasPixel(expected, std::int64_t{x} + column, std::int64_t{y} + row, 0x00ABCDEF);
            }
          }
        }
        ASSERT_EQ(drawn, reference) << size.width << "x" << size.height << " pitch " << size.pitch << " at " << x
                                    << "," << y;
      }
    }
  }
  image.Draw(Canvas{nullptr, 50, 40, 50}, 0, 0, 1);  // nothing to write into
}

// A presented canvas's copy holds each visible pixel at its place, without
// the row padding, and zeros where the record cannot be read.
TEST(RgbImage, CopyOfACanvasTakesItsVisiblePixels) {
  std::vector<std::uint32_t> words(7 * 5);
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Multiplying by an odd number modulo 2^32 gives each word a different value, so a pixel
    // copied from the wrong place cannot match by chance.
    words[k] = static_cast<std::uint32_t>(k * 2654435761U);
  }
  const RgbImage image = RgbImage::CopyOf(Canvas{words.data(), 6, 5, 7});
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 5);
  ASSERT_EQ(image.pixels.size(), 30u);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      EXPECT_EQ(image.at(x, y), words[static_cast<std::size_t>(y * 7 + x)]) << x << "," << y;
    }
  }
  // An unreadable canvas still gives an image of the full 6 by 5 size, all zeros; a negative width
  // gives no pixels at all.
  for (const Canvas& unreadable : {Canvas{nullptr, 6, 5, 7}, Canvas{words.data(), 6, 5, 5}}) {
    const RgbImage blank = RgbImage::CopyOf(unreadable);
    EXPECT_EQ(blank.pixels, std::vector<std::uint32_t>(30, 0));
  }
  EXPECT_TRUE(RgbImage::CopyOf(Canvas{words.data(), -3, 5, 7}).pixels.empty());
}

TEST(Bezel, FrameIsSetAndCloseBoxAndMapAreClear) {
  PbmImage bezel;
  ASSERT_EQ(bezel.LoadFile(HostStandIn::DefaultResourcesFolder() + "/BEZL_W_10.PBM"), "");
  ASSERT_EQ(bezel.width(), 200);
  ASSERT_EQ(bezel.height(), 200);
  // Draw leaves clear bits unpainted, so these areas must be clear for what lies under the bezel
  // to stay visible.
  for (std::int32_t y = 17; y <= 37; ++y)
    for (std::int32_t x = 180; x < 200; ++x) ASSERT_FALSE(bezel.bit(x, y)) << x << "," << y;
  for (std::int32_t y = 20; y < 180; ++y)
    for (std::int32_t x = 20; x < 180; ++x) ASSERT_FALSE(bezel.bit(x, y)) << x << "," << y;
  EXPECT_TRUE(bezel.bit(0, 0));
  EXPECT_TRUE(bezel.bit(199, 199));
  EXPECT_TRUE(bezel.bit(5, 5));     // rounded inner corner
  EXPECT_FALSE(bezel.bit(5, 120));  // straight inner edge
  EXPECT_TRUE(bezel.bit(5, 100));   // tick mark at the middle of the side
}

// Each test gets a fresh host. The names are arrays in the fixture so that load, draw and free can
// be given the very same buffer, which the host tells apart from an equal name stored elsewhere.
class ResourceServices : public ::testing::Test {
 protected:
  HostStandIn host;
  char fontName[12] = "FTTINY7.RAW";
  char imageName[14] = "BEZL_W_10.PBM";
};

TEST_F(ResourceServices, LoadDrawFreeByTheVeryBuffers) {
  EXPECT_EQ(Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(fontName), 1);
  EXPECT_EQ(Service<host_abi::LoadImageFn>(host, ServiceSlot::LoadImage)(imageName), 1);
  HostCanvas canvas;
  char text[] = "RANGE 150 NM";
  EXPECT_EQ(
      Service<host_abi::DrawTextFn>(host, ServiceSlot::DrawText)(canvas.canvas(), fontName, 30, 160, 0x00719780, text),
      1);
  std::int32_t textPixels = 0;
  for (std::int32_t y = 0; y < 200; ++y) {
    for (std::int32_t x = 0; x < 200; ++x) {
      if (canvas.pixel(x, y) == 0) continue;
      EXPECT_EQ(canvas.pixel(x, y), 0x00719780u);
      // Twelve characters of 6 by 12 pixels from (30, 160) cover columns 30 to 101 and rows 160 to
      // 171.
      EXPECT_TRUE(x >= 30 && x < 30 + 12 * 6 && y >= 160 && y < 172) << x << "," << y;
      ++textPixels;
    }
  }
  EXPECT_GT(textPixels, 50);
  EXPECT_EQ(Service<host_abi::DrawImageFn>(host, ServiceSlot::DrawImage)(canvas.canvas(), imageName, 0, 0, 0), 1);
  EXPECT_EQ(canvas.pixel(0, 0), HostStandIn::kBezelColour);
  EXPECT_EQ(canvas.pixel(100, 100), 0u);
  EXPECT_TRUE(canvas.guardsIntact());

  EXPECT_EQ(Service<host_abi::FreeImageFn>(host, ServiceSlot::FreeImage)(imageName), 1);
  EXPECT_EQ(Service<host_abi::FreeFontFn>(host, ServiceSlot::FreeFont)(fontName), 1);
  ASSERT_EQ(host.resources().fonts.loads.size(), 1u);
  EXPECT_EQ(host.resources().fonts.loads[0].buffer, fontName);
  EXPECT_EQ(host.resources().fonts.frees[0].buffer, fontName);
  EXPECT_EQ(host.resources().images.frees[0].buffer, imageName);
  EXPECT_EQ(host.resources().fonts.loaded.size(), 0u);
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST_F(ResourceServices, MisuseIsReported) {
  char copy[12] = "FTTINY7.RAW";
  char missing[] = "NOSUCH.RAW";
  HostCanvas canvas;
  char text[] = "X";
  EXPECT_EQ(Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(missing), 0);
  EXPECT_EQ(Service<host_abi::DrawTextFn>(host, ServiceSlot::DrawText)(canvas.canvas(), fontName, 0, 0, 1, text), 0);
  EXPECT_EQ(Service<host_abi::FreeFontFn>(host, ServiceSlot::FreeFont)(fontName), 0);  // never loaded
  Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(fontName);
  // The font is found by its name, so the free succeeds, but passing another buffer is still a
  // misuse.
  EXPECT_EQ(Service<host_abi::FreeFontFn>(host, ServiceSlot::FreeFont)(copy), 1);  // right name, other buffer
  // Four calls above are odd but only three errors are expected, so a failed result does not by
  // itself mean a recorded error.
  EXPECT_EQ(host.faults().protocolErrors().size(), 3u);
  // The forced result stands in for the load: the image exists, yet nothing may be listed as
  // loaded.
  host.overrides().SetInt(ServiceSlot::LoadImage, 0);
  EXPECT_EQ(Service<host_abi::LoadImageFn>(host, ServiceSlot::LoadImage)(imageName), 0);
  EXPECT_EQ(host.resources().images.loaded.size(), 0u);
}

TEST_F(ResourceServices, NullPixelCanvasGetsNothingWritten) {
  Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(fontName);
  Service<host_abi::LoadImageFn>(host, ServiceSlot::LoadImage)(imageName);
  HostCanvas canvas(200, 200, 0, true);
  char text[] = "RANGE";
  Service<host_abi::DrawTextFn>(host, ServiceSlot::DrawText)(canvas.canvas(), fontName, 30, 160, 1, text);
  Service<host_abi::DrawImageFn>(host, ServiceSlot::DrawImage)(canvas.canvas(), imageName, 0, 0, 0);
  EXPECT_TRUE(canvas.guardsIntact());
  HostCanvas small(10, 10);
  Service<host_abi::DrawImageFn>(host, ServiceSlot::DrawImage)(small.canvas(), imageName, -5, -5, 0);
  EXPECT_TRUE(small.guardsIntact());
  // With the image at (-5, -5), canvas pixel (9, 9) shows image bit (14, 14), which is clear, and
  // (0, 0) shows bit (5, 5), which is set in the rounded corner.
  EXPECT_EQ(small.pixel(9, 9), 0u);
  EXPECT_EQ(small.pixel(0, 0), HostStandIn::kBezelColour);
}

}  // namespace
