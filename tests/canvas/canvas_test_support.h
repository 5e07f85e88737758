// Helpers shared by the canvas tests: a canvas in memory fenced by guard
// words, ASCII pictures of what was drawn, and reference line sequences
// worked out independently of the code under test.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"

namespace canvas_test {

// A word no drawing colour can be (its top byte is not 0).
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;
// A colour whose channels differ, so a swap of channels would show.
constexpr Colour kInk = PackColour(0x12, 0x34, 0x56);
constexpr std::size_t kGuardWords = 64;

// Owns pitch x height words (none when that is not positive) between two
// runs of guard words, all set to kUntouched. The canvas record may carry
// any field values; `pixels` is null when asked for.
class GuardedCanvas {
 public:
  GuardedCanvas(std::int32_t width, std::int32_t height, std::int32_t pitch, bool nullPixels = false);
  GuardedCanvas(std::int32_t width, std::int32_t height) : GuardedCanvas(width, height, width) {}

  const Canvas& canvas() const { return canvas_; }
  std::uint32_t At(std::int32_t x, std::int32_t y) const;
  std::size_t ImageWords() const { return imageWords_; }
  std::uint32_t Word(std::size_t index) const { return memory_[kGuardWords + index]; }

  // True when none of the guard words before and after the pixel memory has changed.
  bool GuardsUntouched() const;
  // True when no word outside the image (guards, row padding) has changed.
  bool OutsideImageUntouched() const;
  // True when no word at all has changed.
  bool AllUntouched() const;
  // The image pixels holding kInk.
  std::set<std::pair<std::int64_t, std::int64_t>> InkedPixels() const;
  // One string per row: '#' for kInk, '.' for kUntouched, '?' for anything else.
  std::vector<std::string> Picture() const;

 private:
  std::vector<std::uint32_t> memory_;
  std::size_t imageWords_;
  Canvas canvas_;
};

using PixelSet = std::set<std::pair<std::int64_t, std::int64_t>>;

// Every pixel of the line by stepping the error update exactly as the line
// algorithm states it, in 64-bit signed arithmetic. Cost grows with length.
std::vector<std::pair<std::int64_t, std::int64_t>> SteppedLinePixels(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                                                     std::int64_t y1);

// The pixels of the line inside [0, width) x [0, height), found by visiting
// each major coordinate inside that rectangle and taking the minor offset
// from its closed form; cost grows with the rectangle, so it serves lines of
// any length.
PixelSet ClosedFormPixelsInside(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t width,
                                std::int32_t height);

// `rows` widened with '.' to `width` and followed by blank rows up to
// `height`: a picture fixture that lists only the rows that matter.
std::vector<std::string> PadPicture(std::vector<std::string> rows, std::size_t width, std::size_t height);

// A test name made of the letters and digits of a case's description, for
// tables of cases: "radius 1: the four neighbours" gives Radius1TheFourNeighbours.
std::string CaseName(const char* what);

// A small deterministic generator, the same sequence on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high);

 private:
  std::uint64_t state_;
};

}  // namespace canvas_test
