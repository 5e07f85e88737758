// One frame of the map window, composed from an empty canvas.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "display/map_frame_layout.h"

struct MapDisplay;

// Paints the map into `canvas` and hands it to the host; returns what
// HostPresentCanvas returned. Writes no pixel outside the canvas, whatever
// its size, and none at all when `canvas` or its pixels are null (the host
// calls still receive the canvas address as it came).
std::int32_t DrawMapFrame(MapDisplay& display, Canvas* canvas);
