/*
 * Estimates the memory a run's animation and contact sheet would take and turns a figure over the
 * limit into a message. CheckPictureMemory counts the frames each picture would hold, has the
 * count converted to bytes and compares. The animation is tested first and the first failure
 * returns, so a message names one option.
 */
#include "picture_memory.h"

#include <cstdio>
#include <algorithm>
#include <numeric>
#include <set>

#include "link/host_abi.h"

namespace tolvern_host {

namespace {

constexpr std::uint64_t kFramePixels =
    static_cast<std::uint64_t>(host_abi::kMapWindowWidth) * static_cast<std::uint64_t>(host_abi::kMapWindowHeight);
// The gap the sheet keeps around and between its panels, and the lines of
// a panel's label (frame, position, range caption).
constexpr std::uint64_t kSheetGap = 4;
constexpr std::uint64_t kLabelLines = 3;

// Rounds up by adding b - 1 before dividing: 10 over 3 is 12 / 3 = 4. A divisor below 1 gives back
// a, which avoids dividing by zero.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return b <= 0 ? a : (a + b - 1) / b; }

std::string Gibibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 30));
  return text;
}

// The frames of 0 .. frameCount - 1 that are multiples of `every`.
std::int64_t Multiples(std::int64_t frameCount, std::int64_t every) { return CeilDiv(frameCount, every); }

}  // namespace

std::uint64_t GifMemoryBytes(std::int64_t frames) {
  // A negative count becomes 0 first, as the cast would make it huge. The 7 is 4 bytes of kept
  // pixels plus 1.5 doubled for the growing file.
  return static_cast<std::uint64_t>(frames < 0 ? 0 : frames) * kFramePixels * 7;
}

std::uint64_t ContactSheetMemoryBytes(std::int64_t panels, std::int32_t columns, std::int32_t glyphHeight) {
  if (panels <= 0) {
    return 0;
  }
  // Few panels narrow the sheet, and across is at least 1, so the division below is sound: 7
  // panels in 5 columns make 2 rows.
  const std::int64_t across = std::min<std::int64_t>(panels, columns < 1 ? 1 : columns);
  const auto rows = static_cast<std::uint64_t>(CeilDiv(panels, across));
  const std::uint64_t labelHeight = glyphHeight > 0 ? kSheetGap + kLabelLines * static_cast<std::uint64_t>(glyphHeight) : 0;
  const std::uint64_t width = kSheetGap + static_cast<std::uint64_t>(across) * (host_abi::kMapWindowWidth + kSheetGap);
  const std::uint64_t height = kSheetGap + rows * (host_abi::kMapWindowHeight + labelHeight + kSheetGap);
  return static_cast<std::uint64_t>(panels) * kFramePixels * 4 + width * height * 13;
}

std::string CheckPictureMemory(const RunOptions& run, std::int32_t glyphHeight) {
  const std::int64_t frameCount = run.scenario.frameCount;
  const std::int64_t every = run.outputEvery < 1 ? 1 : run.outputEvery;
  if (!run.gifFile.empty()) {
    const std::int64_t frames = Multiples(frameCount, every);
    const std::uint64_t bytes = GifMemoryBytes(frames);
    if (bytes > kPictureMemoryBytes) {
      // The advice divides the whole flight, not the frames already thinned by --every: 1000
      // frames with room for 300 give one in 4, hence 250.
      const auto fitting = static_cast<std::int64_t>(kPictureMemoryBytes / GifMemoryBytes(1));
      return "--gif " + run.gifFile + " would animate " + std::to_string(frames) + " frames and hold about " +
             Gibibytes(bytes) + ", more than the " + Gibibytes(kPictureMemoryBytes) +
             " a run's pictures may take: animate one frame in " + std::to_string(CeilDiv(frameCount, fitting)) +
             " with --every, or fly fewer --frames";
    }
  }
  if (!run.contactSheetFile.empty()) {
    std::int64_t panels = 0;
    if (run.sheetFrames.empty()) {
      const std::int64_t sheetEvery = run.sheetEvery < 1 ? 1 : run.sheetEvery;
      // A frame counts only as a multiple of both intervals: 10 and 4 give 20, so 100 frames make
      // 5 panels.
      panels = Multiples(frameCount, std::lcm(sheetEvery, every));
    } else {
      const std::set<std::int32_t> distinct(run.sheetFrames.begin(), run.sheetFrames.end());
      panels = static_cast<std::int64_t>(distinct.size());
    }
    const std::uint64_t bytes = ContactSheetMemoryBytes(panels, run.sheetColumns, glyphHeight);
    if (bytes > kPictureMemoryBytes) {
      std::string fit = "name fewer --sheet-frames";
      if (run.sheetFrames.empty()) {
        std::int64_t sheetEvery = run.sheetEvery < 1 ? 1 : run.sheetEvery;
        while (ContactSheetMemoryBytes(Multiples(frameCount, std::lcm(sheetEvery, every)), run.sheetColumns,
                                       glyphHeight) > kPictureMemoryBytes) {
          // Steps by 1 up to 1024, then doubles to keep the search short on long flights; from
          // there the advice may be coarser than needed.
          sheetEvery = sheetEvery < 1024 ? sheetEvery + 1 : sheetEvery * 2;
        }
        fit = "take one frame in " + std::to_string(sheetEvery) + " with --sheet-every";
      }
      return "--contact-sheet " + run.contactSheetFile + " would hold " + std::to_string(panels) +
             " frames and about " + Gibibytes(bytes) + ", more than the " + Gibibytes(kPictureMemoryBytes) +
             " a run's pictures may take: " + fit;
    }
  }
  return {};
}

}  // namespace tolvern_host
