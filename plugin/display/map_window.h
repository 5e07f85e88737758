// The map window: opening and closing by keys and clicks, the zoom band
// below the close box, and the per-window data block.
#pragma once

#include <cstdint>

struct MapDisplay;

struct MapWindowState {
  std::int32_t open = 0;     // 1 while the plug-in considers its window open
  std::uint32_t window = 0;  // what HostCreateWindow last returned; kept after closing
};

namespace map_window {
// HostCreateWindow's arguments after the class code, in order; the key
// codes and the window's size are the host boundary's (host_abi.h).
constexpr std::int32_t kCreateLeft = 20;
constexpr std::int32_t kCreateTop = 150;
constexpr std::int32_t kCreateLast = 25;
// Exclusive row bounds of the zoom band.
constexpr std::int32_t kZoomBandTop = 30;
constexpr std::int32_t kZoomBandBottom = 49;
constexpr double kZoomDivisor = 2.0;
constexpr double kWidestRange = 5.0;
}  // namespace map_window

// For a window of the plug-in's own kind and class: asks the host for the
// window's data word, stores its address in *dataWord and a new zeroed
// 4-byte block in that word. Codes of any other window: nothing at all.
// Writes nothing through a null address; stores 0 when no block can be had.
void CreateWindowData(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord);

// Frees the block whose address the data word holds, if any; the word
// itself is left as it is.
void ReleaseWindowData(std::uint32_t* dataWord);

// "X" opens the window, "D" closes it, while the host is active. Returns 0
// when the host is inactive, else the result of the last host call made.
std::int32_t HandleKeyPress(MapDisplay& display, std::int32_t keyCode);

// Right of the close box's left edge: rows above its bottom close the
// window named by the click, rows of the zoom band halve the range
// (wrapping back to the widest). Always 0.
std::int32_t HandleMouseClick(MapDisplay& display, std::uint32_t window, std::int32_t x, std::int32_t y);
