/*
 * Wraps each typed call into the plug-in in a function that supplies the name to report and
 * forwards to one template. That template passes name, function pointer and arguments to
 * hostile::CallPlugin, and the plug-in's result comes straight back to the caller. The wrappers
 * keep no state and check nothing, so a null pointer has to be ruled out before the call.
 */
#include "plugin_calls.h"

#include "hostile/hostile_host.h"

namespace tolvern_host::plugin_calls {

namespace {

// The one spot where control passes into the plug-in: plainly, or, while a
// hostile host is playing, in its floating-point environment and through
// its misaligned stack. `name` is what a broken environment is reported as.
template <typename Result, typename... Parameters, typename... Arguments>
Result Enter(const char* name, Result (*fn)(Parameters...), Arguments... arguments) {
  // Parameters and Arguments are deduced separately, so an argument may differ in type from the
  // parameter it converts to. Arguments travel by value. For a pointer such as dataWord only the
  // address is copied, so what the plug-in writes through it lands in the caller's own word.
  return hostile::CallPlugin(name, fn, arguments...);
}

}  // namespace

std::int32_t GetSdkVersion(host_abi::GetSdkVersionFn fn) { return Enter("DLLGetSDKVersion", fn); }

std::int32_t InitPrivate(host_abi::InitPrivateFn fn, const void* serviceTable, std::int32_t referenceNumber) {
  return Enter("DLLInitPrivate", fn, serviceTable, referenceNumber);
}

std::int32_t GetReferenceNumber(host_abi::GetReferenceNumberFn fn) { return Enter("DLLGetReferenceNumber", fn); }

std::int32_t Init(host_abi::InitFn fn, void* pluginRecord, void* pluginInfo, std::uint32_t value) {
  return Enter("DLLInit", fn, pluginRecord, pluginInfo, value);
}

std::int32_t Kill(host_abi::KillFn fn) { return Enter("DLLKill", fn); }

void WindowDataRelease(host_abi::WindowDataReleaseFn fn, std::uint32_t* dataWord) {
  Enter("MapWindowDataRelease", fn, dataWord);
}

void WindowDataCreate(host_abi::WindowDataCreateFn fn, std::uint32_t kindCode, std::uint32_t classCode,
                      std::uint32_t* dataWord) {
  Enter("MapWindowDataCreate", fn, kindCode, classCode, dataWord);
}

std::int32_t DrawFrame(host_abi::DrawFrameFn fn, void* unused, Canvas* canvas) {
  return Enter("MapDrawFrame", fn, unused, canvas);
}

std::int32_t MouseClick(host_abi::MouseClickFn fn, std::uint32_t window, std::int32_t unused, std::int32_t x,
                        std::int32_t y) {
  return Enter("MapMouseClick", fn, window, unused, x, y);
}

std::int32_t NullCallback(host_abi::NullCallbackFn fn) { return Enter("MapNullCallback", fn); }

std::int32_t KeyPress(host_abi::KeyPressFn fn, std::int32_t keyCode) { return Enter("MapKeyPress", fn, keyCode); }

}  // namespace tolvern_host::plugin_calls
