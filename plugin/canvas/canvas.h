// The host's pixel canvas as the plug-in sees it, and the colour word.
#pragma once

#include <cstddef>
#include <cstdint>

// A 32-bit word 0x00RRGGBB.
using Colour = std::uint32_t;

// ((red << 8) | green) << 8 | blue, in 32 bits; callers pass 0 to 255, the
// arguments are not masked.
constexpr Colour PackColour(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (((red << 8) | green) << 8) | blue;
}

// Refers to a record and pixel memory owned by the host: the plug-in reads
// the fields and writes pixels, and never keeps the canvas beyond the call
// that handed it over. Pixel (x, y) is pixels[y * pitch + x]; pitch counts
// 32-bit words, not bytes.
struct Canvas {
  std::uint32_t* pixels;
  std::int32_t width;
  std::int32_t height;
  std::int32_t pitch;
};
static_assert(sizeof(void*) != 4 || sizeof(Canvas) == 16);
static_assert(offsetof(Canvas, pixels) == 0);
static_assert(offsetof(Canvas, width) == sizeof(void*));
