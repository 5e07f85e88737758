/*
 * Tests the dump reader on dumps built in memory, so no X server or sample file is needed. A test
 * describes a dump in a DumpShape, MakeDump turns that and a list of pixel values into bytes, and
 * DecodeXwd's result is compared with the expected pixels or message. The default shape is one the
 * decoder accepts, so a refusal case changes a single thing and the message shows which check
 * caught it.
 */
#include "xwd_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvern_viewer_test {
namespace {

using tolvern_host::RgbImage;

// Values go into the header unchecked, so a test can also describe a dump that must be refused.
struct DumpShape {
  std::uint32_t bitsPerPixel = 32;
  std::uint32_t byteOrder = 0;  // 0: least significant byte first
  std::uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  std::uint32_t padBytes = 0;  // extra bytes at the end of each line
  std::uint32_t colours = 0;   // colour map entries between header and pixels
  std::string name = "tolvern-viewer";
  std::uint32_t version = 7;
  std::uint32_t format = 2;
  std::uint32_t visual = 4;
};

// Header words go out most significant byte first, whatever byteOrder says; that field governs the
// pixels alone.
void Put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<unsigned char>(value >> shift));
  }
}

// A dump as xwd writes it, of pixel values (already in the masks' layout).
std::vector<unsigned char> MakeDump(const DumpShape& shape, std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint32_t>& values) {
  // Values must hold width * height entries, row by row from the top.
  std::uint32_t bytesPerPixel = shape.bitsPerPixel / 8;
  std::uint32_t line = width * bytesPerPixel + shape.padBytes;
  // 25 words of 4 bytes, the name and its closing zero. The default name has 14 characters, so the
  // header takes 115 bytes and the pixels start at an offset that is not a multiple of 4.
  std::uint32_t headerSize = 100 + static_cast<std::uint32_t>(shape.name.size()) + 1;
  std::vector<unsigned char> bytes;
  // The order must match HeaderField in xwd_image.cpp, which finds fields by position.
  std::uint32_t fields[25] = {headerSize,
                              shape.version,
                              shape.format,
                              24,
                              width,
                              height,
                              0,
                              shape.byteOrder,
                              32,
                              shape.byteOrder,
                              32,
                              shape.bitsPerPixel,
                              line,
                              shape.visual,
                              shape.masks[0],
                              shape.masks[1],
                              shape.masks[2],
                              8,
                              256,
                              shape.colours,
                              width,
                              height,
                              0,
                              0,
                              0};
  for (std::uint32_t field : fields) {
    Put32(bytes, field);
  }
  bytes.insert(bytes.end(), shape.name.begin(), shape.name.end());
  bytes.push_back(0);
  // The filler bytes here and in the line padding differ from zero, so a decoder that failed to
  // skip them would show wrong pixels.
  bytes.insert(bytes.end(), std::size_t{shape.colours} * 12, 0x77);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t value = values[y * width + x];
      for (std::uint32_t b = 0; b < bytesPerPixel; ++b) {
        // The inverse of the decoder's shift: with 4 bytes per pixel and byteOrder 1, byte 0
        // carries bits 24 to 31.
        std::uint32_t shift = shape.byteOrder == 0 ? 8 * b : 8 * (bytesPerPixel - 1 - b);
        bytes.push_back(static_cast<unsigned char>(value >> shift));
      }
    }
    bytes.insert(bytes.end(), shape.padBytes, 0xEE);
  }
  return bytes;
}

// Three by two, with colours that show swapped channels or rows.
const std::vector<std::uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x719780, 0x123456, 0xFFFFFF};

// Fits only the 3 by 2 images used here. A wrong size ends this helper before at() is called with
// coordinates outside the image, but it does not end the calling test.
void ExpectPixels(const RgbImage& image, const std::vector<std::uint32_t>& expected) {
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  for (std::int32_t y = 0; y < 2; ++y) {
    for (std::int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(image.at(x, y), expected[static_cast<std::size_t>(y * 3 + x)]) << "at " << x << "," << y;
    }
  }
}

TEST(XwdImage, ReadsTheLayoutsXwdWrites) {
  struct Case {
    const char* what;
    DumpShape shape;
  };
  DumpShape lsb32;
  DumpShape msb32;
  msb32.byteOrder = 1;
  DumpShape lsb24;
  lsb24.bitsPerPixel = 24;
  DumpShape padded;
  // Lines become 3 * 4 + 3 = 15 bytes, so a reader that stepped by width alone would go wrong from
  // the second row.
  padded.padBytes = 3;
  padded.colours = 2;  // a colour map before the pixels is skipped
  DumpShape direct;
  direct.visual = 5;
  const Case cases[] = {
      {"32 bits, least significant byte first (x86 X servers)", lsb32},
      {"32 bits, most significant byte first", msb32},
      {"24 bits per pixel", lsb24},
      {"padded lines and a colour map", padded},
      {"DirectColor visual", direct},
  };
  for (const Case& c : cases) {
    // Names the case in the output of a failure, since all cases share the same assertions.
    SCOPED_TRACE(c.what);
    RgbImage image;
    ASSERT_EQ(DecodeXwd(MakeDump(c.shape, 3, 2, kPixels), image), "");
    ExpectPixels(image, kPixels);
  }
}

TEST(XwdImage, ScalesChannelsFromTheMasks) {
  // A 5-6-5 layout in 32-bit pixels: full channels read as 255, blue 1 of 31 as 8.
  DumpShape shape;
  shape.masks[0] = 0xF800;
  shape.masks[1] = 0x07E0;
  shape.masks[2] = 0x001F;
  // Both scaling widths are covered: green has 6 bits, where 63 must give 255, and red and blue
  // have 5. The last value fills all three masks and must come out white.
  std::vector<std::uint32_t> values = {0xF800, 0x07E0, 0x001F, 0x0001, 0x0000, 0xFFFF};
  RgbImage image;
  ASSERT_EQ(DecodeXwd(MakeDump(shape, 3, 2, values), image), "");
  ExpectPixels(image, {0xFF0000, 0x00FF00, 0x0000FF, 0x000008, 0x000000, 0xFFFFFF});
}

TEST(XwdImage, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    DumpShape shape;
    std::size_t cut;  // bytes removed from the end
    const char* message;
  };
  DumpShape version6;
  version6.version = 6;
  DumpShape xyPixmap;
  xyPixmap.format = 1;
  DumpShape palette;
  palette.visual = 3;  // PseudoColor
  DumpShape sixteen;
  // MakeDump then writes consistent 2-byte pixels, so the refusal comes from the pixel size and
  // not from a short file.
  sixteen.bitsPerPixel = 16;
  DumpShape noMask;
  // Only green is cleared, which shows that the check looks beyond the first mask.
  noMask.masks[1] = 0;
  const Case cases[] = {
      {"old file version", version6, 0, "not an XWD version 7 file"},
      {"XY pixmap", xyPixmap, 0, "pixmap format 1"},
      {"colour-mapped visual", palette, 0, "visual class 3"},
      {"16 bits per pixel", sixteen, 0, "16 bits per pixel"},
      {"a zero mask", noMask, 0, "a colour mask is 0"},
      {"pixels cut short", DumpShape{}, 1, "pixel data cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = MakeDump(c.shape, 3, 2, kPixels);
    // The default dump is 115 + 24 = 139 bytes; cutting one leaves 138, the nearest miss of the
    // length check.
    bytes.resize(bytes.size() - c.cut);
    RgbImage image;
    // Only part of the message is compared, since the full text can go on with sizes or
    // explanations.
    EXPECT_NE(DecodeXwd(bytes, image).find(c.message), std::string::npos) << DecodeXwd(bytes, image);
  }
  RgbImage image;
  // One byte short of the 100 that the fixed header needs.
  EXPECT_EQ(DecodeXwd(std::vector<unsigned char>(99, 0), image), "shorter than an XWD header");
  std::vector<unsigned char> hugeHeader = MakeDump(DumpShape{}, 3, 2, kPixels);
  // The size is stored most significant byte first, so this turns 115 into 0x7F000073.
  hugeHeader[0] = 0x7F;  // header size far beyond the file
  EXPECT_NE(DecodeXwd(hugeHeader, image).find("bad header size"), std::string::npos);
  EXPECT_NE(ReadXwdFile("/nonexistent/shot.xwd", image).find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace tolvern_viewer_test
