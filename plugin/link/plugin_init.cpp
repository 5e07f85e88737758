/*
 * Starts the plug-in with the host and takes it down again. The host's service table must be
 * linked first, or the load and register calls here do nothing. The name buffers join the two
 * ends: the start fills them before loading, and the shutdown passes the same addresses to free
 * what they name.
 */
#include "link/plugin_init.h"

#include <cstring>

#include "link/host_services.h"
#include "link/map_colours.h"
#include "link/map_resources.h"
#include "link/plugin_info.h"

namespace {

// Copied bytewise, so the record needs no alignment; word 3 would land at byte 12. The assertion
// stops a build whose function pointers are not 4 bytes.
template <typename Fn>
void StoreWord(unsigned char* record, std::size_t word, Fn callback) {
  static_assert(sizeof(Fn) == host_abi::plugin_record::kWordBytes);
  std::memcpy(record + word * host_abi::plugin_record::kWordBytes, &callback, sizeof callback);
}

}  // namespace

void StoreCallbacks(void* record, const PluginCallbacks& callbacks) {
  if (record == nullptr) {
    return;
  }
  namespace layout = host_abi::plugin_record;
  auto* words = static_cast<unsigned char*>(record);
  StoreWord(words, layout::kWindowDataReleaseWord, callbacks.windowDataRelease);
  StoreWord(words, layout::kWindowDataCreateWord, callbacks.windowDataCreate);
  StoreWord(words, layout::kDrawFrameWord, callbacks.drawFrame);
  StoreWord(words, layout::kMouseClickWord, callbacks.mouseClick);
  StoreWord(words, layout::kNullCallbackWord, callbacks.nullCallback);
  StoreWord(words, layout::kKeyPressWord, callbacks.keyPress);
}

std::int32_t InitialisePlugin(void* record, void* info, std::uint32_t windowClassValue,
                              const PluginCallbacks& callbacks) {
  WritePluginInfo(info);
  StoreCallbacks(record, callbacks);
  // The name must be in the buffer before the host is given its address.
  FillFontName();
  HostLoadFont(FontNameBuffer);
  FillOverlayName();
  HostLoadImage(OverlayNameBuffer);
  SetMapColours();
  HostRegisterWindowClass(windowClassValue, host_abi::kWindowKindCode, host_abi::kBitmapClassCode);
  return 1;
}

std::int32_t ShutDownPlugin() {
  // A name buffer is still empty only when DLLInit never ran: then nothing
  // was loaded under it, and the host is not asked to free it.
  if (OverlayNameBuffer[0] != '\0') {
    HostFreeImage(OverlayNameBuffer);
  }
  if (FontNameBuffer[0] == '\0') {
    return 0;
  }
  return HostFreeFont(FontNameBuffer);
}
