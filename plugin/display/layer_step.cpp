#include "display/layer_step.h"

#include "canvas/clipped_line.h"
#include "display/map_frame.h"
#include "display/map_state.h"
#include "display/truncate.h"
#include "geodata/line_layer.h"

namespace {

bool IsGapMarker(const GeoPoint& point) { return point.x == 0.0 && point.y == 0.0; }

}  // namespace

std::int32_t ProjectX(const GeoPoint& point, const MapState& state) {
  return map_frame::kCentre + TruncateTowardZero(state.scale * (point.x - state.centreLongitude));
}

std::int32_t ProjectY(const GeoPoint& point, const MapState& state) {
  return map_frame::kCentre - TruncateTowardZero(state.scale * (point.y - state.centreLatitude));
}

void AdvanceLayer(LineLayer& layer, const MapState& state, std::int32_t& rebuild, double& progress) {
  if (rebuild == 0) {
    return;
  }
  progress = layer.RebuildStep(state.viewBox.lowCorner, state.viewBox.highCorner, progress);
  if (progress == static_cast<double>(layer.chunkCount)) {
    rebuild = 0;
    progress = 0.0;
  }
}

void DrawLayer(const Canvas& canvas, const LineLayer& layer, const MapState& state, Colour colour) {
  const VisibleSet& visible = layer.visible;
  if (visible.lines == nullptr) {
    return;
  }
  for (std::int32_t k = 0; k < visible.lineCount; ++k) {
    const VisibleLine& line = visible.lines[k];
    if (line.points == nullptr) {
      continue;
    }
    for (std::int32_t j = 0; j + 1 < line.pointCount; ++j) {
      const GeoPoint& p = line.points[j];
      const GeoPoint& q = line.points[j + 1];
      if (IsGapMarker(p) || IsGapMarker(q)) {
        continue;
      }
      DrawLineClipped(canvas, ProjectX(p, state), ProjectY(p, state), ProjectX(q, state), ProjectY(q, state),
                      colour);
    }
  }
}

void RunLayerStep(const Canvas& canvas, LineLayer& layer, const MapState& state, std::int32_t& rebuild,
                  double& progress, Colour colour) {
  AdvanceLayer(layer, state, rebuild, progress);
  DrawLayer(canvas, layer, state, colour);
}
