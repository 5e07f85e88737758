/*
 * Counts the pixels whose value equals the given colour exactly, by visiting the whole canvas row
 * by row.
 */
#include "pixel_count.h"

namespace tolvern_test {

std::int32_t CountPixels(const tolvern_host::HostCanvas& canvas, std::uint32_t colour) {
  std::int32_t count = 0;
  for (std::int32_t y = 0; y < canvas.height(); ++y) {
    for (std::int32_t x = 0; x < canvas.width(); ++x) {
      count += canvas.pixel(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

}  // namespace tolvern_test
