#include "display/layer_step.h"

#include "canvas/line_painter.h"
#include "display/map_frame.h"
#include "display/map_state.h"
#include "display/truncate.h"
#include "geodata/line_layer.h"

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
  const LinePainter painter(canvas);
  for (std::int32_t k = 0; k < visible.lineCount; ++k) {
    const VisibleLine& line = visible.lines[k];
    if (line.points == nullptr || line.pointCount < 2) {
      continue;
    }
    // Each point is projected once: the end of one edge is the start of
    // the next. A gap marker is never projected, as no edge that touches
    // it is drawn.
    const GeoPoint* p = &line.points[0];
    bool pIsGap = IsGapMarker(*p);
    std::int32_t px = pIsGap ? 0 : ProjectX(*p, state);
    std::int32_t py = pIsGap ? 0 : ProjectY(*p, state);
    // Whether the edge before was drawn, and so wrote the pixel at (px, py)
    // if the canvas has it: an edge that starts and ends on that pixel
    // would write it again in the same colour, and is passed over. At the
    // widest range most edges of detailed coast are such single pixels.
    bool endDrawn = false;
    for (std::int32_t j = 0; j + 1 < line.pointCount; ++j) {
      const GeoPoint& q = line.points[j + 1];
      const bool qIsGap = IsGapMarker(q);
      const std::int32_t qx = qIsGap ? 0 : ProjectX(q, state);
      const std::int32_t qy = qIsGap ? 0 : ProjectY(q, state);
      const bool drawn = !pIsGap && !qIsGap;
      if (drawn && !(endDrawn && qx == px && qy == py)) {
        painter.Line(px, py, qx, qy, colour);
      }
      endDrawn = drawn;
      pIsGap = qIsGap;
      px = qx;
      py = qy;
    }
  }
}

void RunLayerStep(const Canvas& canvas, LineLayer& layer, const MapState& state, std::int32_t& rebuild,
                  double& progress, Colour colour) {
  AdvanceLayer(layer, state, rebuild, progress);
  DrawLayer(canvas, layer, state, colour);
}
