/*
 * Reads a bitmap file into memory, parses its header with a cursor that steps over blanks and
 * comments, and unpacks the text or packed raster into one bit per pixel. Parse then turns the
 * finished bits into horizontal runs, which Draw fills straight into the canvas, while bit answers
 * for single pixels. Bits and runs describe the same picture, so code that changes one must
 * rebuild the other.
 */
#include "pbm_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>


namespace tolvern_host {

// Also false when reading stops on an error, in which case bytes holds what came before it. A file
// that cannot be opened leaves bytes untouched.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    return false;
  }
  bytes.clear();
  unsigned char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return std::ferror(file.get()) == 0;
}

namespace {

// Reads netpbm header fields: whitespace and "#" comments between tokens.
class PbmCursor {
 public:
  explicit PbmCursor(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  void SkipSpace() {
    while (at_ < bytes_.size()) {
      unsigned char c = bytes_[at_];
      if (c == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++at_;
      } else {
        return;
      }
    }
  }

  bool Number(std::int32_t& value) {
    SkipSpace();
    std::int64_t n = 0;
    std::size_t start = at_;
    while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      n = n * 10 + (bytes_[at_] - '0');
      // Checked after each digit, so a long string of digits is refused well before n could
      // overflow.
      if (n > 1000000) return false;
      ++at_;
    }
    value = static_cast<std::int32_t>(n);
    return at_ > start;
  }

  std::size_t at_ = 0;
  const std::vector<unsigned char>& bytes_;
};

}  // namespace

std::string PbmImage::Parse(const std::vector<unsigned char>& bytes) {
  width_ = height_ = 0;
  bits_.clear();
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '1' && bytes[1] != '4')) {
    return "not a P1 or P4 bitmap";
  }
  bool plain = bytes[1] == '1';
  PbmCursor cursor(bytes);
  cursor.at_ = 2;
  std::int32_t w = 0;
  std::int32_t h = 0;
  if (!cursor.Number(w) || !cursor.Number(h) || w <= 0 || h <= 0 || w > 10000 || h > 10000) {
    return "bad bitmap size";
  }
  std::vector<bool> bits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  if (plain) {
    for (std::size_t i = 0; i < bits.size(); ++i) {
      // Plain digits may stand with or without blanks between them, so 0110 is four pixels.
      cursor.SkipSpace();
      if (cursor.at_ >= bytes.size() || (bytes[cursor.at_] != '0' && bytes[cursor.at_] != '1')) {
        return "bitmap data ends early";
      }
      bits[i] = bytes[cursor.at_] == '1';
      ++cursor.at_;
    }
  } else {
    // Exactly one whitespace byte separates the header from the raster.
    if (cursor.at_ >= bytes.size()) {
      return "bitmap data ends early";
    }
    // Skipping further blanks here would eat raster bytes that happen to equal a space or '#'.
    ++cursor.at_;
    // Each row starts on a new byte: a width of 10 takes 2 bytes, and column 9 is bit 6 of the
    // second, as the leftmost pixel sits in the highest bit.
    std::size_t rowBytes = (static_cast<std::size_t>(w) + 7) / 8;
    if (bytes.size() - cursor.at_ < rowBytes * static_cast<std::size_t>(h)) {
      return "bitmap data ends early";
    }
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        unsigned char byte =
            bytes[cursor.at_ + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8];
        bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
            (static_cast<unsigned>(byte >> (7 - x % 8)) & 1u) != 0;
      }
    }
  }
  width_ = w;
  height_ = h;
  bits_ = std::move(bits);
  // bit reads the members, so they must be set before this scan. A row 01101 gives the runs [1, 3)
  // and [4, 5).
  runs_.clear();
  for (std::int32_t row = 0; row < h; ++row) {
    for (std::int32_t column = 0; column < w;) {
      if (!bit(column, row)) {
        ++column;
        continue;
      }
      const std::int32_t first = column;
      while (column < w && bit(column, row)) {
        ++column;
      }
      runs_.push_back(Run{row, first, column});
    }
  }
  return {};
}

std::string PbmImage::LoadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!ReadFileBytes(path, bytes)) {
    return "cannot read " + path;
  }
  std::string error = Parse(bytes);
  return error.empty() ? error : path + ": " + error;
}

bool PbmImage::bit(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return false;
  }
  return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void PbmImage::Draw(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) const {
  // WriteCanvasPixel writes nothing into such a record.
  if (canvas.pixels == nullptr || canvas.pitch < canvas.width) {
    return;
  }
  for (const Run& run : runs_) {
    // 64-bit sums keep an offset near the int32 limits from overflowing.
    const std::int64_t row = std::int64_t{y} + run.row;
    if (row < 0 || row >= canvas.height) {
      continue;
    }
    // Clips the run to the canvas: with x = -2, a run from 0 to 5 fills columns 0 to 2 of a wide
    // enough canvas.
    const std::int64_t first = std::max<std::int64_t>(std::int64_t{x} + run.first, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{x} + run.end, canvas.width);
    if (first >= end) {
      continue;
    }
    std::uint32_t* const line = canvas.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas.pitch);
    std::fill(line + first, line + end, colour);
  }
}

}  // namespace tolvern_host
