// A 1-bit netpbm bitmap (plain P1 or raw P4), as the host's overlay image:
// set bits are drawn in one colour, clear bits leave the canvas as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace tolvern_host {

class PbmImage {
 public:
  std::string Parse(const std::vector<unsigned char>& bytes);  // empty string on success
  std::string LoadFile(const std::string& path);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool bit(std::int32_t x, std::int32_t y) const;  // false outside

  // Set bits at (x + column, y + row) in colour, inside the canvas only:
  // the pixels bit() and WriteCanvasPixel give, written a run of set bits
  // at a time, as the host lays the image over every frame.
  void Draw(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) const;

 private:
  // Set bits from `first` up to, not including, `end` in `row`.
  struct Run {
    std::int32_t row;
    std::int32_t first;
    std::int32_t end;
  };

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<bool> bits_;
  std::vector<Run> runs_;  // row by row, left to right
};

// Reads a whole file; false when it cannot be opened.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes);

}  // namespace tolvern_host
