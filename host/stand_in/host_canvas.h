// A pixel canvas owned by the stand-in, handed to the plug-in as a Canvas
// record. Guard words surround the pixel memory (and fill the padding of
// each row when pitch exceeds width), so a write outside the canvas is seen.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "link/host_abi.h"
#include "rgb_image.h"

namespace tolvern_host {

class HostCanvas {
 public:
  static constexpr std::uint32_t kGuardWord = 0xDEADBEEF;
  static constexpr std::int32_t kGuardWords = 256;  // before and after the pixels

  // pitch 0 means pitch = width. nullPixels hands the plug-in a record
  // whose pixels pointer is null (the record still gives the sizes).
  HostCanvas(std::int32_t width = host_abi::kMapWindowWidth, std::int32_t height = host_abi::kMapWindowHeight,
             std::int32_t pitch = 0, bool nullPixels = false);
  HostCanvas(const HostCanvas&) = delete;
  HostCanvas& operator=(const HostCanvas&) = delete;

  // The record to hand to the plug-in; it stays at the same address.
  Canvas* canvas() { return &record_; }
  const Canvas* canvas() const { return &record_; }
  std::int32_t width() const { return record_.width; }
  std::int32_t height() const { return record_.height; }

  // True while every guard word holds kGuardWord, the row padding holds
  // kGuardWord or the 0 that clearing leaves, and the Canvas record still
  // holds the values it was made with.
  bool guardsIntact() const;

  std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
  void Fill(std::uint32_t colour);
  RgbImage image() const;  // a copy of the visible pixels

 private:
  std::vector<std::uint32_t> memory_;
  Canvas record_{};
  Canvas made_{};
};

}  // namespace tolvern_host
