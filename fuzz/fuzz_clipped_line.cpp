// DrawLineClipped on arbitrary end points and canvas records, null pixel
// memory included. The pixel buffer sits between guard words, and every
// word of it starts as a sentinel; after drawing, each word must hold
// exactly what it should: the line's colour on the pixels inside the image
// that DrawLine's pixel sequence passes through, the sentinel everywhere
// else (guards, row padding beyond `width`, pixels off the line). Lines whose
// ends both lie inside are also drawn with DrawLine itself, which must give
// the same picture. DrawCircle, PutPixel and ClearCanvas run on the same
// canvas and must stay inside it too.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/canvas_usable.h"
#include "canvas/clipped_line.h"
#include "canvas/primitives.h"

namespace {

constexpr std::uint32_t kSentinel = 0xDEADBEEFu;  // never a Colour: its top byte is set
constexpr std::size_t kGuardWords = 64;
constexpr std::int32_t kMaxSide = 48;

struct Line {
  std::int32_t x0, y0, x1, y1;
};

// Whether DrawLine's pixel sequence for `line` passes through (x, y): the
// sequence starts at the end with the smaller y, its major coordinate steps
// by one per pixel, and pixel k lies floor(((k + 1) x minor - 1) / major)
// away from the start along the minor axis. 64 bits hold every term, for any
// 32-bit ends.
bool OnLine(const Line& line, std::int64_t x, std::int64_t y) {
  std::int64_t xs = line.x0, ys = line.y0, xe = line.x1, ye = line.y1;
  if (ys > ye) {
    std::swap(xs, xe);
    std::swap(ys, ye);
  }
  const std::int64_t sx = xe < xs ? -1 : 1;
  const std::uint64_t dx = static_cast<std::uint64_t>((xe - xs) * sx);
  const std::uint64_t dy = static_cast<std::uint64_t>(ye - ys);
  if (dx > dy) {
    const std::int64_t along = (x - xs) * sx;
    if (along < 0 || static_cast<std::uint64_t>(along) > dx) return false;
    const std::uint64_t k = static_cast<std::uint64_t>(along);
    const std::uint64_t off = dy == 0 ? 0 : ((k + 1) * dy - 1) / dx;
    return y == ys + static_cast<std::int64_t>(off);
  }
  const std::int64_t along = y - ys;
  if (along < 0 || static_cast<std::uint64_t>(along) > dy) return false;
  const std::uint64_t k = static_cast<std::uint64_t>(along);
  const std::uint64_t off = dx == 0 ? 0 : ((k + 1) * dx - 1) / dy;
  return x == xs + sx * static_cast<std::int64_t>(off);
}

std::int32_t ConsumeEnd(FuzzedDataProvider& input, std::int32_t side) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return input.ConsumeIntegral<std::int32_t>();
    case 1: {
      constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min() + 1,
                                            std::numeric_limits<std::int32_t>::max() - 1,
                                            -1,
                                            0,
                                            1 << 30,
                                            -(1 << 30)};
      return kExtremes[input.ConsumeIntegral<std::uint8_t>() % std::size(kExtremes)];
    }
    case 2: {  // the edge of the canvas and its neighbours
      const std::int64_t near = std::int64_t{side} + input.ConsumeIntegralInRange<std::int32_t>(-2, 2);
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(near, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
    }
    default:
      return input.ConsumeIntegralInRange<std::int32_t>(-80, kMaxSide + 80);
  }
}

[[noreturn]] void Fail(const char* what, const Canvas& canvas, std::ptrdiff_t word) {
  std::fprintf(stderr, "fuzz_clipped_line: %s: canvas %dx%d pitch %d, word %td\n", what, canvas.width, canvas.height,
               canvas.pitch, word);
  std::abort();
}

// A canvas of fuzzed shape over a guarded buffer (or over no memory).
struct GuardedCanvas {
  std::vector<std::uint32_t> words;  // guard, image rows, guard
  Canvas canvas{};
  std::size_t imageWords = 0;

  void Fill() { std::fill(words.begin(), words.end(), kSentinel); }
  std::uint32_t& Word(std::size_t index) { return words[kGuardWords + index]; }

  // Checks every word against `expected(x, y)` for the pixels of the image
  // and against the sentinel for everything else.
  template <typename Expected>
  void Check(const char* what, Expected expected) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kGuardWords);
      std::uint32_t want = kSentinel;
      if (index >= 0 && static_cast<std::size_t>(index) < imageWords) {
        const std::int32_t x = static_cast<std::int32_t>(index % canvas.pitch);
        const std::int32_t y = static_cast<std::int32_t>(index / canvas.pitch);
        if (x < canvas.width) want = expected(x, y);
      }
      if (words[i] != want) Fail(what, canvas, index);
    }
  }
};

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  GuardedCanvas g;
  const bool nullPixels = input.ConsumeIntegralInRange<int>(0, 7) == 0;
  if (nullPixels) {
    // No memory at all: nothing may be written whatever the record claims.
    g.canvas = Canvas{nullptr, input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>(),
                      input.ConsumeIntegral<std::int32_t>()};
  } else {
    const std::int32_t width = input.ConsumeIntegralInRange<std::int32_t>(-2, kMaxSide);
    const std::int32_t height = input.ConsumeIntegralInRange<std::int32_t>(-2, kMaxSide);
    // Mostly a proper pitch; sometimes one below the width or negative,
    // which makes the record unusable, so nothing may be written.
    const std::int32_t pitch = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(-2, kMaxSide + 8)
                                                   : std::max(width, 0) + input.ConsumeIntegralInRange(0, 8);
    const bool proper = width > 0 && height > 0 && pitch >= width;
    g.imageWords = proper ? static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height) : 0;
    // An improper record still points at memory as large as it could
    // claim, all of which must stay untouched.
    const std::size_t claimed =
        static_cast<std::size_t>(std::max({width, pitch, 1})) * static_cast<std::size_t>(std::max(height, 1));
    g.words.resize(2 * kGuardWords + std::max(g.imageWords, claimed));
    g.Fill();
    g.canvas = Canvas{&g.Word(0), width, height, pitch};
  }
  const Canvas& canvas = g.canvas;
  const bool usable = CanvasIsUsable(canvas);
  if (!nullPixels && usable != (g.imageWords != 0)) Fail("CanvasIsUsable disagrees", canvas, -1);

  const Colour colour = input.ConsumeIntegral<Colour>() & 0x00FFFFFFu;
  std::vector<Line> lines;
  const int lineCount = input.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < lineCount; ++i) {
    Line line{};
    line.x0 = ConsumeEnd(input, canvas.width);
    line.y0 = ConsumeEnd(input, canvas.height);
    line.x1 = ConsumeEnd(input, canvas.width);
    line.y1 = ConsumeEnd(input, canvas.height);
    lines.push_back(line);
    DrawLineClipped(canvas, line.x0, line.y0, line.x1, line.y1, colour);
  }
  if (nullPixels) {
    DrawCircle(canvas, ConsumeEnd(input, canvas.width), ConsumeEnd(input, canvas.height),
               input.ConsumeIntegralInRange(-2, 1024), colour);
    PutPixel(canvas, ConsumeEnd(input, canvas.width), ConsumeEnd(input, canvas.height), colour);
    ClearCanvas(canvas);
    return 0;
  }

  g.Check("DrawLineClipped", [&](std::int32_t x, std::int32_t y) {
    for (const Line& line : lines) {
      if (OnLine(line, x, y)) return colour;
    }
    return kSentinel;
  });

  // Where every end lies inside, DrawLine may be used and must agree.
  if (usable) {
    const auto inside = [&](std::int32_t x, std::int32_t y) {
      return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
    };
    bool allInside = true;
    for (const Line& line : lines) allInside = allInside && inside(line.x0, line.y0) && inside(line.x1, line.y1);
    if (allInside) {
      const std::vector<std::uint32_t> clipped = g.words;
      g.Fill();
      for (const Line& line : lines) DrawLine(canvas, line.x0, line.y0, line.x1, line.y1, colour);
      if (g.words != clipped) Fail("DrawLine and DrawLineClipped differ", canvas, -1);
    }
  }

  // Circles anywhere, and single pixels, pass the pixel test; they leave
  // the guards and row padding alone.
  g.Fill();
  const std::int32_t cx = ConsumeEnd(input, canvas.width);
  const std::int32_t cy = ConsumeEnd(input, canvas.height);
  DrawCircle(canvas, cx, cy, input.ConsumeIntegralInRange(-2, 1024), colour);
  PutPixel(canvas, ConsumeEnd(input, canvas.width), ConsumeEnd(input, canvas.height), colour);
  g.Check("DrawCircle/PutPixel", [&](std::int32_t x, std::int32_t y) {
    const std::uint32_t word =
        g.Word(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) + static_cast<std::size_t>(x));
    return word == colour ? colour : kSentinel;
  });

  g.Fill();
  ClearCanvas(canvas);
  // ClearCanvas also zeroes the row padding, so check the words directly.
  for (std::size_t i = 0; i < g.words.size(); ++i) {
    const bool image = i >= kGuardWords && i < kGuardWords + g.imageWords;
    if (g.words[i] != (image ? 0u : kSentinel)) Fail("ClearCanvas", canvas, static_cast<std::ptrdiff_t>(i));
  }
  return 0;
}
