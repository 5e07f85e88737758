/*
 * Unpacks a picture's colour words into bytes and writes them as a PNG or as bare pixel data. Both
 * writers take their byte order from RgbBytes and return whatever message WriteFileBytes gives.
 */
#include <stb/stb_image_write.h>

#include <vector>

#include "file_bytes.h"
#include "image_writers.h"

namespace tolvern_host {

namespace {
std::vector<unsigned char> RgbBytes(const RgbImage& image, bool alpha) {
  std::vector<unsigned char> bytes;
  bytes.reserve(image.pixels.size() * (alpha ? 4u : 3u));
  for (std::uint32_t colour : image.pixels) {
    // Shifting works on the word's value, not its layout in memory: 0x00102030 gives 10, 20, 30 in
    // hex on any byte order.
    bytes.push_back(static_cast<unsigned char>((colour >> 16) & 0xFFu));
    bytes.push_back(static_cast<unsigned char>((colour >> 8) & 0xFFu));
    bytes.push_back(static_cast<unsigned char>(colour & 0xFFu));
    if (alpha) {
      bytes.push_back(0xFF);
    }
  }
  return bytes;
}
}  // namespace

std::string WritePng(const std::string& path, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) {
    return "cannot write " + path + ": empty image";
  }
  std::vector<unsigned char> bytes = RgbBytes(image, false);
  // Encoded in memory and written by WriteFileBytes, which checks every
  // step of the write, the close included.
  std::vector<unsigned char> png;
  // It captures nothing, so it converts to the plain function pointer stb takes; the vector
  // travels through context instead.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* first = static_cast<const unsigned char*>(data);
    out->insert(out->end(), first, first + size);
  };
  // The stride is width * 3 because RgbBytes puts no padding between rows.
  if (stbi_write_png_to_func(append, &png, image.width, image.height, 3, bytes.data(), image.width * 3) == 0) {
    return "cannot write " + path + ": out of memory";
  }
  return WriteFileBytes(path, png.data(), png.size());
}

std::string WriteRgba(const std::string& path, const RgbImage& image) {
  std::vector<unsigned char> bytes = RgbBytes(image, true);
  return WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace tolvern_host
