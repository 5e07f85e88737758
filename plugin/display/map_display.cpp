/*
 * Derives the zoom floor, 5.0 / 32 = 0.15625, and copies the coast layer's threshold.
 */
#include "display/map_display.h"

MapDisplay::MapDisplay(const char* coastPath, const char* riverPath) : coastLayer(coastPath), riverLayer(riverPath) {
  state.minRange = state.rangeFactor / 32.0;
  state.redrawThreshold = coastLayer.redrawThreshold;
}
