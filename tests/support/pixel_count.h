// How many pixels of a canvas the host holds have one colour.
#pragma once

#include <cstdint>

#include "host_canvas.h"

namespace tolvern_test {

std::int32_t CountPixels(const tolvern_host::HostCanvas& canvas, std::uint32_t colour);

}  // namespace tolvern_test
