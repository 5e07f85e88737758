// Everything the display keeps from library load to unload, in one object.
#pragma once

#include "display/map_state.h"
#include "display/map_window.h"
#include "display/traffic.h"
#include "geodata/rebuild/line_layer.h"

struct MapDisplay {
  // Constructs, in this order, the coast layer from `coastPath`, the river
  // layer from `riverPath` (each reading its file), then sets
  // state.minRange from the initial range and takes state.redrawThreshold
  // from the coast layer. Calls no host service. Destruction runs in the
  // reverse order of the members: river layer, then coast layer.
  MapDisplay(const char* coastPath, const char* riverPath);

  LineLayer coastLayer;
  LineLayer riverLayer;
  MapState state;
  MapWindowState window;
  TrafficTable traffic;
};
