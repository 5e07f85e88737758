/*
 * Turns the bytes of an X window dump into an image of 0x00RRGGBB words. ReadXwdFile loads the
 * whole file into memory and hands it to DecodeXwd, which unpacks the header, refuses what it
 * cannot read with a message, and only then touches the pixels. The pixel loop has no bounds tests
 * of its own: it relies on the mask, size and length checks that come before it. A refused dump
 * leaves the caller's image as it was.
 */
#include "xwd_image.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace tolvern_viewer_test {

namespace {

using tolvern_host::RgbImage;

// Header fields, 32-bit words in most-significant-byte-first order
// whatever the machine (xwd swaps them so).
enum HeaderField : std::size_t {
  kHeaderSize = 0,
  kFileVersion,
  kPixmapFormat,
  kPixmapDepth,
  kPixmapWidth,
  kPixmapHeight,
  kXOffset,
  kByteOrder,
  kBitmapUnit,
  kBitmapBitOrder,
  kBitmapPad,
  kBitsPerPixel,
  kBytesPerLine,
  kVisualClass,
  kRedMask,
  kGreenMask,
  kBlueMask,
  kBitsPerRgb,
  kColormapEntries,
  kColourCount,
  // The fixed part of the header is 25 words, 100 bytes; words 20 to 24 are unpacked but not used
  // here.
  kHeaderFields = 25,
};

constexpr std::uint32_t kVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kDirectColor = 5;
constexpr std::size_t kColourEntryBytes = 12;
// Bounds the image that a header can ask for, and keeps both sides well inside the int32 that
// RgbImage takes.
constexpr std::uint32_t kLargestSide = 16384;

// The caller must make sure that at + 3 is inside bytes. Each byte is widened before the shift, so
// a high top byte does not reach the sign bit of an int.
std::uint32_t BigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         std::uint32_t{bytes[at + 3]};
}

// A channel's value scaled to 8 bits from the bits that mask selects.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // The mask must not be 0, or this search would run past bit 31; DecodeXwd refuses such masks
  // first.
  std::uint32_t shift = 0;
  while (((mask >> shift) & 1u) == 0) {
    ++shift;
  }
  // The test against 32 comes first, so a mask that reaches bit 31 does not cause a shift by 32.
  std::uint32_t width = 0;
  while (shift + width < 32 && ((mask >> (shift + width)) & 1u) != 0) {
    ++width;
  }
  std::uint32_t value = (pixel & mask) >> shift;
  // Wide channels lose their low bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
  if (width >= 8) {
    return value >> (width - 8);
  }
  // Narrow channels are stretched with rounding, so full stays full: for 5 bits, 1 gives (255 +
  // 15) / 31 = 8 and 31 gives 255.
  std::uint32_t top = (1u << width) - 1u;
  return (value * 255u + top / 2u) / top;
}

}  // namespace

std::string DecodeXwd(const std::vector<unsigned char>& bytes, RgbImage& image) {
  if (bytes.size() < kHeaderFields * 4) {
    return "shorter than an XWD header";
  }
  std::uint32_t field[kHeaderFields];
  for (std::size_t i = 0; i < kHeaderFields; ++i) {
    field[i] = BigEndian32(bytes, i * 4);
  }
  if (field[kFileVersion] != kVersion) {
    return "not an XWD version 7 file (version field " + std::to_string(field[kFileVersion]) + ")";
  }
  // The stated size also covers the window name after the fixed words, so it may exceed 100 but
  // not the file.
  if (field[kHeaderSize] < kHeaderFields * 4 || field[kHeaderSize] > bytes.size()) {
    return "bad header size " + std::to_string(field[kHeaderSize]);
  }
  if (field[kPixmapFormat] != kZPixmap) {
    return "pixmap format " + std::to_string(field[kPixmapFormat]) + " (only ZPixmap, 2, is read)";
  }
  if (field[kVisualClass] != kTrueColor && field[kVisualClass] != kDirectColor) {
    return "visual class " + std::to_string(field[kVisualClass]) + " (only TrueColor and DirectColor are read)";
  }
  std::uint32_t bitsPerPixel = field[kBitsPerPixel];
  if (bitsPerPixel != 24 && bitsPerPixel != 32) {
    return std::to_string(bitsPerPixel) + " bits per pixel (only 24 and 32 are read)";
  }
  std::uint32_t masks[3] = {field[kRedMask], field[kGreenMask], field[kBlueMask]};
  for (std::uint32_t mask : masks) {
    if (mask == 0) {
      return "a colour mask is 0";
    }
  }
  std::uint32_t width = field[kPixmapWidth];
  std::uint32_t height = field[kPixmapHeight];
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
    return "bad size " + std::to_string(width) + "x" + std::to_string(height);
  }
  std::uint32_t bytesPerPixel = bitsPerPixel / 8;
  std::uint64_t lineBytes = field[kBytesPerLine];
  if (lineBytes < std::uint64_t{width} * bytesPerPixel) {
    return "bytes per line " + std::to_string(lineBytes) + " too few for the width";
  }
  // Worked out in 64 bits: each factor comes from the file, and a 32-bit product could wrap and
  // pass the length test.
  std::uint64_t pixelStart = std::uint64_t{field[kHeaderSize]} + std::uint64_t{field[kColourCount]} * kColourEntryBytes;
  if (pixelStart + lineBytes * height > bytes.size()) {
    return "pixel data cut short: " + std::to_string(bytes.size()) + " bytes, " +
           std::to_string(pixelStart + lineBytes * height) + " needed";
  }
  bool leastFirst = field[kByteOrder] == 0;

  image = RgbImage(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows advance by the stated line length, not by width, which skips the padding at the end of
    // a line.
    std::size_t row = static_cast<std::size_t>(pixelStart + lineBytes * y);
    for (std::uint32_t x = 0; x < width; ++x) {
      std::size_t at = row + std::size_t{x} * bytesPerPixel;
      std::uint32_t pixel = 0;
      for (std::uint32_t b = 0; b < bytesPerPixel; ++b) {
        std::uint32_t byte = bytes[at + b];
        pixel |= leastFirst ? byte << (8 * b) : byte << (8 * (bytesPerPixel - 1 - b));
      }
      std::uint32_t colour =
          (Channel(pixel, masks[0]) << 16) | (Channel(pixel, masks[1]) << 8) | Channel(pixel, masks[2]);
      image.Set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
    }
  }
  return {};
}

std::string ReadXwdFile(const std::string& path, RgbImage& image) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return "cannot open " + path;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error = DecodeXwd(bytes, image);
  return error.empty() ? error : path + ": " + error;
}

}  // namespace tolvern_viewer_test
