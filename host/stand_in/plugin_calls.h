// Every call the stand-in makes into the plug-in: the five entry points and
// the six callbacks of the PluginRecord. The stand-in never calls a plug-in
// address anywhere else, so what surrounds a call into the plug-in (how the
// stack is laid out, which floating-point environment it finds and leaves)
// is decided in this one place.
#pragma once

#include <cstdint>

#include "link/host_abi.h"

namespace tolvern_host::plugin_calls {

// Entry points; `fn` must not be null.
std::int32_t GetSdkVersion(host_abi::GetSdkVersionFn fn);
std::int32_t InitPrivate(host_abi::InitPrivateFn fn, const void* serviceTable, std::int32_t referenceNumber);
std::int32_t GetReferenceNumber(host_abi::GetReferenceNumberFn fn);
std::int32_t Init(host_abi::InitFn fn, void* pluginRecord, void* pluginInfo, std::uint32_t value);
std::int32_t Kill(host_abi::KillFn fn);

// Callbacks, by PluginRecord word; `fn` must not be null.
void WindowDataRelease(host_abi::WindowDataReleaseFn fn, std::uint32_t* dataWord);
void WindowDataCreate(host_abi::WindowDataCreateFn fn, std::uint32_t kindCode, std::uint32_t classCode,
                      std::uint32_t* dataWord);
std::int32_t DrawFrame(host_abi::DrawFrameFn fn, void* unused, Canvas* canvas);
std::int32_t MouseClick(host_abi::MouseClickFn fn, std::uint32_t window, std::int32_t unused, std::int32_t x,
                        std::int32_t y);
std::int32_t NullCallback(host_abi::NullCallbackFn fn);
std::int32_t KeyPress(host_abi::KeyPressFn fn, std::int32_t keyCode);

}  // namespace tolvern_host::plugin_calls
