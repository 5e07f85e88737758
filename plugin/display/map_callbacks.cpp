// The library's one MapDisplay and the callbacks that forward to it. The
// display is built when the library is loaded and destroyed when it is
// unloaded; its paths are relative to the host's current directory. Both,
// and every callback, run in the plug-in's floating-point environment.
#include "display/map_callbacks.h"

#include "display/map_display.h"
#include "display/map_frame.h"
#include "display/map_window.h"
#include "link/fp_environment.h"

namespace {

// File-level because the host's callbacks take no context of ours: this is
// where every callback finds the display, built at library load.
BuiltInPluginFpEnvironment<MapDisplay> loadedDisplay("data/world_coast.dat", "data/rivers.dat");
MapDisplay& mapDisplay = loadedDisplay.object();

}  // namespace

void TOLVERN_CALL MapWindowDataRelease(std::uint32_t* dataWord) {
  FpEnvironmentGuard environment;
  try {
    ReleaseWindowData(dataWord);
  } catch (...) {
  }
}

void TOLVERN_CALL MapWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  FpEnvironmentGuard environment;
  try {
    CreateWindowData(kindCode, classCode, dataWord);
  } catch (...) {
  }
}

std::int32_t TOLVERN_CALL MapDrawFrame(void* /*unused*/, Canvas* canvas) {
  FpEnvironmentGuard environment;
  try {
    return DrawMapFrame(mapDisplay, canvas);
  } catch (...) {
    return 0;
  }
}

std::int32_t TOLVERN_CALL MapMouseClick(std::uint32_t window, std::int32_t /*unused*/, std::int32_t x, std::int32_t y) {
  FpEnvironmentGuard environment;
  try {
    return HandleMouseClick(mapDisplay, window, x, y);
  } catch (...) {
    return 0;
  }
}

std::int32_t TOLVERN_CALL MapNullCallback() {
  FpEnvironmentGuard environment;
  return 0;
}

std::int32_t TOLVERN_CALL MapKeyPress(std::int32_t keyCode) {
  FpEnvironmentGuard environment;
  try {
    return HandleKeyPress(mapDisplay, keyCode);
  } catch (...) {
    return 0;
  }
}
