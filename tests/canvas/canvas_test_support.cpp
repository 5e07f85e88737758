/*
 * Gives the canvas tests memory in which a stray write shows, and two ways to work out a line's
 * pixels. GuardedCanvas starts with one marker value in every word, so its checks look for words
 * that lost it. SteppedLinePixels walks the whole line, while ClosedFormPixelsInside computes only
 * the pixels in a rectangle; both must choose the same pixels there.
 */
#include "canvas_test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace canvas_test {

GuardedCanvas::GuardedCanvas(std::int32_t width, std::int32_t height, std::int32_t pitch, bool nullPixels)
    : imageWords_(0), canvas_{nullptr, width, height, pitch} {
  // In 64 bits, since the product of two 32-bit fields can overflow. A product of 2^24 words or
  // more, or a pitch or height that is not positive, leaves the image empty, though the canvas
  // record keeps the values given.
  const std::int64_t words = std::int64_t{pitch} * height;
  if (pitch > 0 && height > 0 && words < (1 << 24)) {
    imageWords_ = static_cast<std::size_t>(words);
  }
  memory_.assign(imageWords_ + 2 * kGuardWords, kUntouched);
  if (!nullPixels) {
    // With an empty image this address is the start of the second guard run, so a write there
    // still shows.
    canvas_.pixels = memory_.data() + kGuardWords;
  }
}

// Not bounds-checked: x and y must be non-negative and the word must lie in the allocated memory.
std::uint32_t GuardedCanvas::At(std::int32_t x, std::int32_t y) const {
  return Word(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_.pitch) + static_cast<std::size_t>(x));
}

bool GuardedCanvas::OutsideImageUntouched() const {
  for (std::size_t i = 0; i < memory_.size(); ++i) {
    const bool guard = i < kGuardWords || i >= kGuardWords + imageWords_;
    bool padding = false;
    if (!guard) {
      const std::size_t index = i - kGuardWords;
      const std::size_t pitch = static_cast<std::size_t>(canvas_.pitch);
      // Pitch is positive here, because an empty image has no words between the guards. With width
      // 6 and pitch 8, columns 6 and 7 of each row are padding.
      padding = canvas_.width <= 0 || static_cast<std::int64_t>(index % pitch) >= canvas_.width;
    }
    if ((guard || padding) && memory_[i] != kUntouched) {
      return false;
    }
  }
  return true;
}

bool GuardedCanvas::GuardsUntouched() const {
  const auto untouched = [](std::uint32_t word) { return word == kUntouched; };
  return std::all_of(memory_.begin(), memory_.begin() + kGuardWords, untouched) &&
         std::all_of(memory_.end() - kGuardWords, memory_.end(), untouched);
}

bool GuardedCanvas::AllUntouched() const {
  return std::all_of(memory_.begin(), memory_.end(), [](std::uint32_t word) { return word == kUntouched; });
}

PixelSet GuardedCanvas::InkedPixels() const {
  PixelSet inked;
  if (imageWords_ == 0) {
    return inked;
  }
  for (std::int32_t y = 0; y < canvas_.height; ++y) {
    // Where width exceeds pitch, columns past the pitch would read the next row, or leave the
    // image on the last.
    for (std::int32_t x = 0; x < std::min(canvas_.width, canvas_.pitch); ++x) {
      if (At(x, y) == kInk) {
        inked.emplace(x, y);
      }
    }
  }
  return inked;
}

std::vector<std::string> GuardedCanvas::Picture() const {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < canvas_.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < canvas_.width; ++x) {
      const std::uint32_t word = At(x, y);
      row += word == kInk ? '#' : word == kUntouched ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::pair<std::int64_t, std::int64_t>> SteppedLinePixels(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                                                     std::int64_t y1) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const std::int64_t dy = y1 - y0;
  std::int64_t dx = x1 - x0;
  std::int64_t sx = 1;
  if (dx < 0) {
    dx = -dx;
    sx = -1;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> pixels;
  std::int64_t x = x0;
  std::int64_t y = y0;
  // For (5, 0) to (0, 2), dx is 5, dy is 2 and e starts at -1; y steps after the second and fifth
  // pixels, giving x 5 to 4 on row 0, 3 to 1 on row 1 and 0 on row 2. Equal spans take the other
  // branch.
  if (dx > dy) {
    std::int64_t e = 2 * dy - dx;
    for (std::int64_t i = 0; i <= dx; ++i) {
      pixels.emplace_back(x, y);
      if (e > 0) {
        y += 1;
        e -= dx;
      }
      e += dy;
      x += sx;
    }
  } else {
    std::int64_t e = 2 * dx - dy;
    for (std::int64_t i = 0; i <= dy; ++i) {
      pixels.emplace_back(x, y);
      if (e > 0) {
        x += sx;
        e -= dy;
      }
      e += dx;
      y += 1;
    }
  }
  return pixels;
}

PixelSet ClosedFormPixelsInside(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t width,
                                std::int32_t height) {
  std::int64_t sx0 = x0;
  std::int64_t sy0 = y0;
  std::int64_t sx1 = x1;
  std::int64_t sy1 = y1;
  if (sy0 > sy1) {
    std::swap(sx0, sx1);
    std::swap(sy0, sy1);
  }
  const std::int64_t dx = sx1 - sx0;
  const std::int64_t dy = sy1 - sy0;
  const std::int64_t sx = dx < 0 ? -1 : 1;
  const auto absDx = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const auto absDy = static_cast<std::uint64_t>(dy);
  const bool xMajor = absDx > absDy;
  const std::uint64_t major = xMajor ? absDx : absDy;
  const std::uint64_t minor = xMajor ? absDy : absDx;
  PixelSet inside;
  const std::int32_t majorLimit = xMajor ? width : height;
  for (std::int64_t coordinate = 0; coordinate < majorLimit; ++coordinate) {
    // k such that the major coordinate of pixel k is `coordinate`.
    const std::int64_t k = xMajor ? (coordinate - sx0) * sx : coordinate - sy0;
    if (k < 0 || static_cast<std::uint64_t>(k) > major) {
      continue;
    }
    // Equals the minor steps SteppedLinePixels has taken by pixel k: with minor 2 and major 5, k =
    // 4 gives 9 / 5 = 1 and k = 5 gives 11 / 5 = 2. The product is at most 2^32 * (2^32 - 1),
    // which fits in 64 unsigned bits. A minor of 0 is handled apart because subtracting 1 would
    // wrap, and because a single point has a major of 0.
    const std::uint64_t offset = minor == 0 ? 0 : ((static_cast<std::uint64_t>(k) + 1) * minor - 1) / major;
    const std::int64_t x = xMajor ? coordinate : sx0 + sx * static_cast<std::int64_t>(offset);
    const std::int64_t y = xMajor ? sy0 + static_cast<std::int64_t>(offset) : coordinate;
    if (x >= 0 && x < width && y >= 0 && y < height) {
      inside.emplace(x, y);
    }
  }
  return inside;
}

std::vector<std::string> PadPicture(std::vector<std::string> rows, std::size_t width, std::size_t height) {
  rows.resize(height);
  for (std::string& row : rows) {
    row.resize(width, '.');
  }
  return rows;
}

std::string CaseName(const char* what) {
  std::string name;
  bool wordStart = true;
  for (const char* c = what; *c != '\0'; ++c) {
    // isalnum and toupper are undefined for negative char values, hence the unsigned copy.
    const auto ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
    wordStart = false;
  }
  return name;
}

std::uint64_t Random::Next() {
  // splitmix64
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t Random::Between(std::int64_t low, std::int64_t high) {
  // Both ends are included: 0 to 3 gives a span of 4 and remainders 0 to 3. low must not exceed
  // high.
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<std::int64_t>(Next() % span);
}

}  // namespace canvas_test
