// The library's one MapDisplay and the callbacks that forward to it. The
// display is built when the library is loaded and destroyed when it is
// unloaded; its paths are relative to the host's current directory.
#include "display/map_callbacks.h"

#include "display/map_display.h"
#include "display/map_frame.h"
#include "display/map_window.h"

namespace {

MapDisplay mapDisplay("data/world_coast.dat", "data/rivers.dat");

}  // namespace

void TOLVERN_CALL MapWindowDataRelease(std::uint32_t* dataWord) {
  try {
    ReleaseWindowData(dataWord);
  } catch (...) {
  }
}

void TOLVERN_CALL MapWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  try {
    CreateWindowData(kindCode, classCode, dataWord);
  } catch (...) {
  }
}

std::int32_t TOLVERN_CALL MapDrawFrame(void* /*unused*/, Canvas* canvas) {
  try {
    return DrawMapFrame(mapDisplay, canvas);
  } catch (...) {
    return 0;
  }
}

std::int32_t TOLVERN_CALL MapMouseClick(std::uint32_t window, std::int32_t /*unused*/, std::int32_t x,
                                        std::int32_t y) {
  try {
    return HandleMouseClick(mapDisplay, window, x, y);
  } catch (...) {
    return 0;
  }
}

std::int32_t TOLVERN_CALL MapNullCallback() { return 0; }

std::int32_t TOLVERN_CALL MapKeyPress(std::int32_t keyCode) {
  try {
    return HandleKeyPress(mapDisplay, keyCode);
  } catch (...) {
    return 0;
  }
}
