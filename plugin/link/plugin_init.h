// What DLLInit and DLLKill do, apart from knowing the callbacks' addresses:
// entry_points.cpp passes those in, so tests can run the same sequence with
// callbacks of their own.
#pragma once

#include <cstdint>

#include "link/host_abi.h"

// The six callbacks DLLInit stores in the host's PluginRecord.
struct PluginCallbacks {
  host_abi::WindowDataReleaseFn windowDataRelease;
  host_abi::WindowDataCreateFn windowDataCreate;
  host_abi::DrawFrameFn drawFrame;
  host_abi::MouseClickFn mouseClick;
  host_abi::NullCallbackFn nullCallback;
  host_abi::KeyPressFn keyPress;
};

// Writes the six callback addresses as 32-bit words at their word offsets of
// the record at `record` (at least 18 words); every other word is left as
// the host had it. A null `record` is left alone.
void StoreCallbacks(void* record, const PluginCallbacks& callbacks);

// DLLInit: description record, callbacks, font, overlay image, colours and
// window class, in that order. Returns 1 whatever the host calls return.
std::int32_t InitialisePlugin(void* record, void* info, std::uint32_t windowClassValue,
                              const PluginCallbacks& callbacks);

// DLLKill: frees the overlay image, then the font; returns what the host's
// font release returned. Before any InitialisePlugin nothing was loaded:
// nothing is freed and the result is 0.
std::int32_t ShutDownPlugin();
