/*
 * Keeps a small heap block behind a map window's data word and turns keys and clicks into window
 * and range changes. Creation and release meet through the block address stored in that word. Keys
 * and clicks share the display's open flag, while a zoom click changes state that later frames
 * draw from.
 */
#include "display/map_window.h"

#include <cstdlib>
#include <cstring>

#include "display/map_display.h"
#include "link/host_abi.h"
#include "link/host_services.h"

namespace {

constexpr std::size_t kWindowBlockBytes = 4;

// The host's words hold 32-bit addresses and need not be aligned, so they
// are read and written bytewise.
void* ReadAddressWord(const std::uint32_t* word) {
  void* address = nullptr;
  // Stops the build where pointers are not 32 bits wide, as the copy would then overrun the host's
  // word.
  static_assert(sizeof address == sizeof *word);
  std::memcpy(&address, word, sizeof address);
  return address;
}

void WriteAddressWord(std::uint32_t* word, const void* address) { std::memcpy(word, &address, sizeof address); }

}  // namespace

void CreateWindowData(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  if (kindCode != host_abi::kWindowKindCode || classCode != host_abi::kBitmapClassCode) {
    return;
  }
  std::uint32_t* const hostWord = HostGetWindowData(HostReferenceNumber());
  // The caller receives the address of the host's word, not of the block; ReleaseWindowData takes
  // the word that holds the block's address.
  if (dataWord != nullptr) {
    WriteAddressWord(dataWord, hostWord);
  }
  if (hostWord == nullptr) {
    return;  // no word to keep a block in, so none is made
  }
  // Zero-filled, or null when memory is short: the word then holds 0.
  void* const block = std::calloc(1, kWindowBlockBytes);
  WriteAddressWord(hostWord, block);
}

void ReleaseWindowData(std::uint32_t* dataWord) {
  if (dataWord == nullptr) {
    return;
  }
  void* const block = ReadAddressWord(dataWord);
  if (block != nullptr) {
    std::free(block);
  }
}

std::int32_t HandleKeyPress(MapDisplay& display, std::int32_t keyCode) {
  const std::int32_t active = HostIsActive();
  if (active == 0) {
    return 0;
  }
  MapWindowState& window = display.window;
  if (keyCode == host_abi::kKeyOpen && window.open == 0) {
    window.window = HostCreateWindow(host_abi::kBitmapClassCode, map_window::kCreateLeft, map_window::kCreateTop,
                                     host_abi::kMapWindowWidth, host_abi::kMapWindowHeight, map_window::kCreateLast);
    window.open = 1;
    return static_cast<std::int32_t>(window.window);
  }
  if (keyCode == host_abi::kKeyClose && window.open == 1) {
    const std::int32_t destroyed = HostDestroyWindow(window.window);
    window.open = 0;
    return destroyed;
  }
  return active;
}

std::int32_t HandleMouseClick(MapDisplay& display, std::uint32_t window, std::int32_t x, std::int32_t y) {
  MapState& state = display.state;
  // Tested before the zoom band, which it overlaps: with the bottom at 37, rows 31 to 36 close and
  // rows 37 to 48 zoom.
  if (x > state.closeBoxLeft && y < state.closeBoxBottom) {
    HostDestroyWindow(window);
    display.window.open = 0;
  } else if (x > state.closeBoxLeft && y > map_window::kZoomBandTop && y < map_window::kZoomBandBottom) {
    state.rangeFactor /= map_window::kZoomDivisor;
    // Strict, so the floor itself is usable: five clicks take 5.0 down to 0.15625, and the sixth
    // gives 0.078125 and wraps to 5.0.
    if (state.rangeFactor < state.minRange) {
      state.rangeFactor = map_window::kWidestRange;
    }
    // The view box grows with the range, and a zoom without movement would not trip the frame's
    // threshold test.
    state.coastRebuild = 1;
    state.riverRebuild = 1;
  }
  return 0;
}
