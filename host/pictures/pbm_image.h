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

  // Set bits at (x + column, y + row) in colour, inside the canvas only.
  void Draw(const Canvas& canvas, std::int32_t x, std::int32_t y, std::uint32_t colour) const;

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<bool> bits_;
};

// Reads a whole file; false when it cannot be opened.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes);

}  // namespace tolvern_host
