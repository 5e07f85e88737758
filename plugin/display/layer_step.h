// A line layer inside the frame: one rebuild step while its flag is set,
// then its visible lines projected around the own position and drawn.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "geodata/line_set/geo_types.h"

class LineLayer;
struct MapState;

// Pixel column of a point: 100 + the truncated scaled offset from the centre.
std::int32_t ProjectX(const GeoPoint& point, const MapState& state);
// Pixel row of a point: 100 - the truncated scaled offset, north up.
std::int32_t ProjectY(const GeoPoint& point, const MapState& state);

// While `rebuild` is set, advances the layer's rebuild by one chunk for
// state.viewBox from `progress`; when the layer reports its last chunk
// done, clears `rebuild` and sets `progress` back to 0.0.
void AdvanceLayer(LineLayer& layer, const MapState& state, std::int32_t& rebuild, double& progress);

// Draws every edge of the layer's visible lines whose ends are not the
// (0.0, 0.0) gap marker. Lines clipped for an earlier view box may reach
// beyond the canvas; only their pixels inside it are written.
void DrawLayer(const Canvas& canvas, const LineLayer& layer, const MapState& state, Colour colour);

// AdvanceLayer, then DrawLayer.
void RunLayerStep(const Canvas& canvas, LineLayer& layer, const MapState& state, std::int32_t& rebuild,
                  double& progress, Colour colour);
