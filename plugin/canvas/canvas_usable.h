// Whether a host canvas record describes pixel memory that can be written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"

// True when `pixels` is set, the image has at least one pixel, each row
// holds its `width` pixels (`pitch` >= `width`), and the `pitch` x `height`
// words the record claims form one block below PTRDIFF_MAX bytes that does
// not wrap around the address space. Everything that writes pixels for a
// caller that cannot vouch for the record tests this first and leaves any
// other canvas alone. Within a usable canvas every index y x pitch + x of a
// pixel inside the image fits in 32 bits.
inline bool CanvasIsUsable(const Canvas& canvas) {
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0 || canvas.pitch < canvas.width) {
    return false;
  }
  constexpr std::uint64_t kMaxBytes = PTRDIFF_MAX;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(canvas.pitch) * static_cast<std::uint64_t>(canvas.height) * sizeof(std::uint32_t);
  const std::uint64_t start = reinterpret_cast<std::uintptr_t>(canvas.pixels);
  return bytes <= kMaxBytes && bytes <= static_cast<std::uint64_t>(UINTPTR_MAX) - start;
}

// Words the record claims, pitch x height; meaningful for a usable canvas.
inline std::size_t CanvasWordCount(const Canvas& canvas) {
  return static_cast<std::size_t>(canvas.pitch) * static_cast<std::size_t>(canvas.height);
}
