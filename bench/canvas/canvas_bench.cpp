// Pixel rates of the line routines and the clear of a 200 x 200 map canvas.
// Items are pixels written, so the rates of different routines compare
// directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/clipped_line.h"
#include "canvas/primitives.h"

namespace {

// Times each line routine by drawing a prebuilt list of lines over and over on a canvas held in
// memory. The lists come from a fixed number sequence and are built once, on first use, before the
// timed loop starts. For lines reaching far outside the canvas, the clipped routine first draws
// each one on a scratch canvas, and a scan for ink gives its visible run. The plain routine is
// then timed on the runs and the clipped one on the far lines, both credited with the same pixel
// count, so the gap between their rates is the cost of clipping.
constexpr std::int32_t kSize = 200;
constexpr Colour kInk = PackColour(0x20, 0xC0, 0x40);

struct Line {
  std::int32_t x0, y0, x1, y1;
};

// A fixed linear congruential sequence, so every run draws the same lines.
class Sequence {
 public:
  std::int32_t Below(std::int32_t bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the upper 31 bits, because the low bits of such a sequence repeat after
    // short periods. The bound must be above zero.
    return static_cast<std::int32_t>((state_ >> 33) % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t state_ = 12345;
};

// The canvas points into the vector, so memory has to stay declared first: members are initialised
// in declaration order.
struct MapCanvas {
  std::vector<std::uint32_t> memory = std::vector<std::uint32_t>(kSize * kSize, 0);
  Canvas canvas{memory.data(), kSize, kSize, kSize};
};

std::int64_t PixelCount(const Line& line) {
  // One pixel per step along the longer axis plus the starting one: (10, 20) to (13, 90) gives
  // max(3, 70) + 1 = 71. The subtraction is done in 64 bits so that distant ends cannot overflow
  // it.
  return std::max(std::abs(std::int64_t{line.x1} - line.x0), std::abs(std::int64_t{line.y1} - line.y0)) + 1;
}

// Random lines with both ends inside the canvas.
const std::vector<Line>& InsideLines() {
  static const std::vector<Line> lines = [] {
    Sequence random;
    std::vector<Line> result(1024);
    for (Line& line : result) {
      // Braces evaluate their elements from left to right, which fixes which draw becomes which
      // coordinate.
      line = {random.Below(kSize), random.Below(kSize), random.Below(kSize), random.Below(kSize)};
    }
    return result;
  }();
  return lines;
}

// Lines through a point well inside the canvas whose ends lie `reach`
// pixels away on either side, with the visible run of each: the part of the
// line inside the canvas, as a line of its own between its first and last
// visible pixel (same pixel count).
struct FarLines {
  std::vector<Line> far;
  std::vector<Line> visibleRuns;
  std::int64_t visiblePixels = 0;
};

FarLines MakeFarLines(double reach) {
  Sequence random;
  FarLines lines;
  MapCanvas scratch;
  for (int i = 0; i < 1024; ++i) {
    // Gives 20 to 179, so the middle point keeps at least 20 pixels from the canvas edges.
    const std::int32_t px = 20 + random.Below(kSize - 40);
    const std::int32_t py = 20 + random.Below(kSize - 40);
    // Tenths of a degree in radians: 900 becomes a quarter turn.
    const double angle = random.Below(3600) * (3.14159265358979323846 / 1800.0);
    const auto dx = static_cast<std::int32_t>(std::cos(angle) * reach);
    const auto dy = static_cast<std::int32_t>(std::sin(angle) * reach);
    const Line line{px - dx, py - dy, px + dx, py + dy};
    // Ink left by the previous line would otherwise be counted and stretch this line's run.
    std::fill(scratch.memory.begin(), scratch.memory.end(), 0u);
    DrawLineClipped(scratch.canvas, line.x0, line.y0, line.x1, line.y1, kInk);
    // Extremes of the visible pixels along the line's major axis.
    const bool xMajor = std::abs(std::int64_t{dx}) > std::abs(std::int64_t{dy});
    std::int32_t firstX = -1, firstY = -1, lastX = -1, lastY = -1;
    std::int64_t count = 0;
    for (std::int32_t y = 0; y < kSize; ++y) {
      for (std::int32_t x = 0; x < kSize; ++x) {
        if (scratch.memory[static_cast<std::size_t>(y * kSize + x)] != kInk) {
          continue;
        }
        ++count;
        const std::int32_t major = xMajor ? x : y;
        // The run goes from the lower to the higher major coordinate, whichever way the far line
        // points.
        if (firstX < 0 || major < (xMajor ? firstX : firstY)) {
          firstX = x;
          firstY = y;
        }
        if (lastX < 0 || major > (xMajor ? lastX : lastY)) {
          lastX = x;
          lastY = y;
        }
      }
    }
    // Skipping here keeps far and visibleRuns the same length, with equal indices meaning the same
    // line.
    if (count == 0) {
      continue;
    }
    lines.far.push_back(line);
    lines.visibleRuns.push_back({firstX, firstY, lastX, lastY});
    lines.visiblePixels += count;
  }
  return lines;
}

const FarLines& MillionPixelLines() {
  static const FarLines lines = MakeFarLines(1.0e6);
  return lines;
}

const FarLines& FullRangeLines() {
  // The largest end coordinate is 179 + 2147483000 = 2147483179, still below the 32-bit limit of
  // 2147483647, while the distance between two ends can exceed it.
  static const FarLines lines = MakeFarLines(2147483000.0);
  return lines;
}

// Draw is a template argument, so the routine is fixed at compile time and not called through a
// runtime pointer.
template <void (*Draw)(const Canvas&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, Colour)>
void DrawAll(benchmark::State& state, const std::vector<Line>& lines, std::int64_t pixelsPerPass) {
  MapCanvas target;
  for (auto _ : state) {
    for (const Line& line : lines) {
      Draw(target.canvas, line.x0, line.y0, line.x1, line.y1, kInk);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(target.memory.data());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixelsPerPass);
}

std::int64_t TotalPixels(const std::vector<Line>& lines) {
  std::int64_t total = 0;
  for (const Line& line : lines) {
    total += PixelCount(line);
  }
  return total;
}

void BM_DrawLine_Inside(benchmark::State& state) {
  DrawAll<DrawLine>(state, InsideLines(), TotalPixels(InsideLines()));
}

void BM_DrawLineClipped_Inside(benchmark::State& state) {
  DrawAll<DrawLineClipped>(state, InsideLines(), TotalPixels(InsideLines()));
}

void BM_DrawLine_VisibleRunsOfMillionPixelLines(benchmark::State& state) {
  const FarLines& lines = MillionPixelLines();
  DrawAll<DrawLine>(state, lines.visibleRuns, lines.visiblePixels);
}

void BM_DrawLineClipped_MillionPixelLines(benchmark::State& state) {
  const FarLines& lines = MillionPixelLines();
  DrawAll<DrawLineClipped>(state, lines.far, lines.visiblePixels);
}

void BM_DrawLine_VisibleRunsOfFullRangeLines(benchmark::State& state) {
  const FarLines& lines = FullRangeLines();
  DrawAll<DrawLine>(state, lines.visibleRuns, lines.visiblePixels);
}

void BM_DrawLineClipped_FullRangeLines(benchmark::State& state) {
  const FarLines& lines = FullRangeLines();
  DrawAll<DrawLineClipped>(state, lines.far, lines.visiblePixels);
}

void BM_ClearCanvas_200x200(benchmark::State& state) {
  MapCanvas target;
  for (auto _ : state) {
    ClearCanvas(target.canvas);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(target.memory.data());
  // Each pass counts 200 * 200 = 40000 pixels, or 160000 bytes at four per pixel.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSize * kSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize * kSize * 4);
}

}  // namespace

BENCHMARK(BM_DrawLine_Inside);
BENCHMARK(BM_DrawLineClipped_Inside);
BENCHMARK(BM_DrawLine_VisibleRunsOfMillionPixelLines);
BENCHMARK(BM_DrawLineClipped_MillionPixelLines);
BENCHMARK(BM_DrawLine_VisibleRunsOfFullRangeLines);
BENCHMARK(BM_DrawLineClipped_FullRangeLines);
BENCHMARK(BM_ClearCanvas_200x200);

BENCHMARK_MAIN();
