/*
 * Lays out one block of words as front guard, rows of pitch words and back guard, and hands out a
 * record that points just past the front guard. The constructor keeps a second copy of that
 * record, and the methods here take their sizes from the copy, so a changed record cannot lead
 * them out of the block. guardsIntact compares the two and then checks the words around the
 * visible pixels.
 */
#include "host_canvas.h"

#include <cstddef>

namespace tolvern_host {

namespace {
// With pitch 10, pixel (2, 3) is word 256 + 3 * 10 + 2 = 288. Callers keep x and y in range.
std::size_t Index(std::int32_t pitch, std::int32_t x, std::int32_t y) {
  return static_cast<std::size_t>(HostCanvas::kGuardWords) +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x);
}
}  // namespace

HostCanvas::HostCanvas(std::int32_t width, std::int32_t height, std::int32_t pitch, bool nullPixels) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Turns the default pitch 0 into the width and keeps rows from overlapping.
  if (pitch < width) pitch = width;
  std::size_t words = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
  memory_.assign(words + 2 * static_cast<std::size_t>(kGuardWords), kGuardWord);
  // Only visible pixels are cleared; the padding keeps the guard word from assign.
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      memory_[Index(pitch, x, y)] = 0;
    }
  }
  // memory_ is not resized after this, so the pointer stays valid.
  record_.pixels = nullPixels ? nullptr : memory_.data() + kGuardWords;
  record_.width = width;
  record_.height = height;
  record_.pitch = pitch;
  made_ = record_;
}

bool HostCanvas::guardsIntact() const {
  if (record_.pixels != made_.pixels || record_.width != made_.width || record_.height != made_.height ||
      record_.pitch != made_.pitch) {
    return false;
  }
  std::size_t total = memory_.size();
  for (std::size_t i = 0; i < static_cast<std::size_t>(kGuardWords); ++i) {
    if (memory_[i] != kGuardWord || memory_[total - 1 - i] != kGuardWord) {
      return false;
    }
  }
  // Clearing the canvas zeroes whole rows, padding included; any other
  // value there is a pixel drawn beyond the right edge.
  for (std::int32_t y = 0; y < made_.height; ++y) {
    for (std::int32_t x = made_.width; x < made_.pitch; ++x) {
      const std::uint32_t word = memory_[Index(made_.pitch, x, y)];
      if (word != kGuardWord && word != 0) {
        return false;
      }
    }
  }
  return true;
}

std::uint32_t HostCanvas::pixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= made_.width || y >= made_.height) {
    return 0;
  }
  return memory_[Index(made_.pitch, x, y)];
}

void HostCanvas::Fill(std::uint32_t colour) {
  for (std::int32_t y = 0; y < made_.height; ++y) {
    for (std::int32_t x = 0; x < made_.width; ++x) {
      memory_[Index(made_.pitch, x, y)] = colour;
    }
  }
}

RgbImage HostCanvas::image() const {
  RgbImage copy(made_.width, made_.height);
  for (std::int32_t y = 0; y < made_.height; ++y) {
    for (std::int32_t x = 0; x < made_.width; ++x) {
      copy.Set(x, y, memory_[Index(made_.pitch, x, y)]);
    }
  }
  return copy;
}

}  // namespace tolvern_host
