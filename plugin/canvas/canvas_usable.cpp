/*
 * Checks the record's fields first, then its size, then its place in memory; the word count tests
 * nothing and relies on that.
 */
#include "canvas/canvas_usable.h"

#include <cstdint>

namespace {

// Larger than any block of memory a 32-bit process can address as one object.
constexpr std::uint64_t kMaxWords = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(std::uint32_t);

}  // namespace

bool CanvasIsUsable(const Canvas& canvas) {
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0 || canvas.pitch < canvas.width) {
    return false;
  }
  // Both factors are positive here, so the product stays below 2^62.
  const std::uint64_t words =
      static_cast<std::uint64_t>(canvas.pitch) * static_cast<std::uint64_t>(canvas.height);
  if (words > kMaxWords) {
    return false;
  }
  const std::uint64_t start = reinterpret_cast<std::uintptr_t>(canvas.pixels);
  const std::uint64_t bytes = words * sizeof(std::uint32_t);
  // Subtracting avoids a sum that could wrap: with 32-bit pointers, start 0xFFFFF000 leaves 4095
  // bytes, so 1024 words (4096 bytes) fail.
  return bytes <= static_cast<std::uint64_t>(UINTPTR_MAX) - start;
}

std::size_t CanvasWordCount(const Canvas& canvas) {
  return static_cast<std::size_t>(canvas.pitch) * static_cast<std::size_t>(canvas.height);
}
