// The six callbacks DLLInit stores in the host's PluginRecord. They forward
// to the one MapDisplay of the library and never let an exception reach
// the host.
#pragma once

#include <cstdint>

#include "link/host_abi.h"

void TOLVERN_CALL MapWindowDataRelease(std::uint32_t* dataWord);
void TOLVERN_CALL MapWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord);
std::int32_t TOLVERN_CALL MapDrawFrame(void* unused, Canvas* canvas);
std::int32_t TOLVERN_CALL MapMouseClick(std::uint32_t window, std::int32_t unused, std::int32_t x, std::int32_t y);
std::int32_t TOLVERN_CALL MapNullCallback();
std::int32_t TOLVERN_CALL MapKeyPress(std::int32_t keyCode);
