#include <stb/stb_image_write.h>

#include <cstdio>
#include <memory>

#include "image_writers.h"

namespace tolvern_host {

namespace {
std::vector<unsigned char> RgbBytes(const RgbImage& image, bool alpha) {
  std::vector<unsigned char> bytes;
  bytes.reserve(image.pixels.size() * (alpha ? 4u : 3u));
  for (std::uint32_t colour : image.pixels) {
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
  if (stbi_write_png(path.c_str(), image.width, image.height, 3, bytes.data(), image.width * 3) == 0) {
    return "cannot write " + path;
  }
  return {};
}

std::string WriteRgba(const std::string& path, const RgbImage& image) {
  std::vector<unsigned char> bytes = RgbBytes(image, true);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return "cannot write " + path;
  }
  return {};
}

}  // namespace tolvern_host
