#include "display/layer_step.h"

#include <emmintrin.h>

#include <algorithm>

#include "canvas/line_painter.h"
#include "display/map_frame_layout.h"
#include "display/map_state.h"
#include "display/packed_offsets.h"
#include "display/truncate.h"
#include "geodata/rebuild/line_layer.h"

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

namespace {

// The edges of a line that may hold gap markers, each point projected with
// the truncation that is defined for every double.
void DrawLineWithGaps(const LinePainter& painter, const VisibleLine& line, const MapState& state, Colour colour) {
  // Each point is projected once: the end of one edge is the start of the
  // next. A gap marker is never projected, as no edge that touches it is
  // drawn.
  const GeoPoint* p = &line.points[0];
  bool pIsGap = IsGapMarker(*p);
  std::int32_t px = pIsGap ? 0 : ProjectX(*p, state);
  std::int32_t py = pIsGap ? 0 : ProjectY(*p, state);
  // Whether the edge before was drawn, and so wrote the pixel at (px, py)
  // if the canvas has it: an edge that starts and ends on that pixel would
  // write it again in the same colour, and is passed over. At the widest
  // range most edges of detailed coast are such single pixels.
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

// Where the points of a box project: whether the scaled offsets of its
// corners lie within the truncation's range, and whether the pixels of
// those corners lie inside the canvas.
struct ProjectedBox {
  bool inRange;
  bool insideCanvas;
};

ProjectedBox Project(const GeoBox& box, const MapState& state, const Canvas& canvas) {
  constexpr double kLimit = static_cast<double>(kTruncationLimit);
  const double offsets[4] = {
      state.scale * (box.xmin - state.centreLongitude), state.scale * (box.xmax - state.centreLongitude),
      state.scale * (box.ymin - state.centreLatitude), state.scale * (box.ymax - state.centreLatitude)};
  for (const double offset : offsets) {
    if (!(offset >= -kLimit && offset <= kLimit)) {
      return {false, false};
    }
  }
  // x grows with the offset and y falls with it, whatever the sign of the
  // scale: the corners bound every point of the box either way.
  const std::int32_t columns[2] = {ProjectX({box.xmin, 0.0}, state), ProjectX({box.xmax, 0.0}, state)};
  const std::int32_t rows[2] = {ProjectY({0.0, box.ymin}, state), ProjectY({0.0, box.ymax}, state)};
  const bool inside = std::min(columns[0], columns[1]) >= 0 && std::max(columns[0], columns[1]) < canvas.width &&
                      std::min(rows[0], rows[1]) >= 0 && std::max(rows[0], rows[1]) < canvas.height;
  return {true, inside};
}

[[gnu::always_inline]] inline bool SameOffsets(__m128i a, __m128i b) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF;
}

// Whether two points' offsets (PlainOffsets) differ by more than one on
// either axis: each lane's difference plus one lies in 0..2 when not. The
// high lanes hold 0 for both.
[[gnu::always_inline]] inline bool FartherThanOnePixel(__m128i a, __m128i b) {
  const __m128i shifted = _mm_add_epi32(_mm_sub_epi32(a, b), _mm_set1_epi32(1));
  // Narrowed to 16 bits with signed saturation, a difference keeps its
  // sign and stays beyond 2 when it was; read unsigned, a lane less 2
  // (saturating at 0) is 0 exactly when it lies in 0..2.
  const __m128i narrow = _mm_packs_epi32(shifted, shifted);
  return _mm_cvtsi128_si32(_mm_subs_epu16(narrow, _mm_set1_epi16(2))) != 0;
}

[[gnu::always_inline]] inline std::int32_t ColumnOf(__m128i offsets) {
  return map_frame::kCentre + _mm_cvtsi128_si32(offsets);
}

[[gnu::always_inline]] inline std::int32_t RowOf(__m128i offsets) {
  return map_frame::kCentre - _mm_cvtsi128_si32(_mm_shuffle_epi32(offsets, 1));
}

// Draws the edges of `quad` (PackedOffsets) longer than a pixel on either
// axis, from the points of `preceding`, as `longEdges` marks them.
[[gnu::noinline]] void DrawLongEdges(const LinePainter& painter, __m128i preceding, __m128i quad, int longEdges,
                                     Colour colour) {
  alignas(16) std::int16_t from[8];
  alignas(16) std::int16_t to[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(from), preceding);
  _mm_store_si128(reinterpret_cast<__m128i*>(to), quad);
  for (int k = 0; k < 4; ++k) {
    if (((longEdges >> (4 * k)) & 0xF) != 0) {
      painter.LineBetweenInsidePoints(PackedColumn(from, k), PackedRow(from, k), PackedColumn(to, k),
                                      PackedRow(to, k), colour);
    }
  }
}

// Writes the pixels of the four points of `quad` and draws the edges into
// them that are longer than a pixel. kSixteenBitIndices: the canvas's
// indices fit 16 bits (PackedOffsets::IndicesFitSixteenBits).
template <bool kSixteenBitIndices>
[[gnu::always_inline]] inline void DrawQuad(const LinePainter& painter, const PackedOffsets& packed, __m128i quad,
                                            __m128i preceding, Colour colour) {
  const __m128i indices = packed.PixelIndices(quad);
  if constexpr (kSixteenBitIndices) {
    painter.PixelInside(PackedOffsets::SixteenBitIndex<0>(indices), colour);
    painter.PixelInside(PackedOffsets::SixteenBitIndex<1>(indices), colour);
    painter.PixelInside(PackedOffsets::SixteenBitIndex<2>(indices), colour);
    painter.PixelInside(PackedOffsets::SixteenBitIndex<3>(indices), colour);
  } else {
    painter.PixelInside(_mm_cvtsi128_si32(indices), colour);
    painter.PixelInside(_mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 1)), colour);
    painter.PixelInside(_mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 2)), colour);
    painter.PixelInside(_mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 3)), colour);
  }
  const int longEdges = PackedOffsets::LongEdges(quad, preceding);
  if (longEdges != 0) {
    DrawLongEdges(painter, preceding, quad, longEdges, colour);
  }
}

// A plain line of `count` (>= 2) points, all inside a canvas that
// PackedOffsets fits, four points at a time. An edge of one pixel on each
// axis or less writes just its two ends, so every point's pixel is written
// and only the longer edges are drawn as lines: the same pixels as drawing
// every edge. A quad that the points do not fill repeats the line's last
// point; an edge from a point to itself is of no length.
template <bool kSixteenBitIndices>
[[gnu::always_inline]] inline void DrawPlainLinePacked(const LinePainter& painter, const PlainOffsets& offsets,
                                                       const PackedOffsets& packed, const GeoPoint* points,
                                                       std::int32_t count, Colour colour) {
  __m128i quad;
  if (count >= 4) {
    quad = PackedOffsets::Of(offsets, points, points + 1, points + 2, points + 3);
  } else {
    quad = PackedOffsets::Of(offsets, points, points + 1, points + (count - 1) / 2 + 1, points + (count - 1));
  }
  DrawQuad<kSixteenBitIndices>(painter, packed, quad, PackedOffsets::PrecedingAtStart(quad), colour);
  if (count <= 4) {
    return;
  }
  const GeoPoint* q = points + 4;
  const GeoPoint* const end = points + count;
  const GeoPoint* const lastQuad = end - 4;  // where the last whole quad may start
  for (; q <= lastQuad; q += 4) {
    const __m128i next = PackedOffsets::Of(offsets, q, q + 1, q + 2, q + 3);
    DrawQuad<kSixteenBitIndices>(painter, packed, next, PackedOffsets::Preceding(next, quad), colour);
    quad = next;
  }
  if (q != end) {
    const std::ptrdiff_t left = end - q;  // 1 to 3 points
    const __m128i next = PackedOffsets::Of(offsets, q, q + (left >> 1), q + (left - 1), end - 1);
    DrawQuad<kSixteenBitIndices>(painter, packed, next, PackedOffsets::Preceding(next, quad), colour);
  }
}

// A line of at least two points that may hold gap markers, on a canvas
// that PackedOffsets fits and on which no gap marker projects, so that a
// point inside the canvas is none: the same pixels as DrawLineWithGaps.
// Each quad of points inside the canvas whose point before lies inside it
// too is drawn as DrawPlainLinePacked draws it; the edges into the points
// of any other quad are drawn one by one, clipped to the canvas, where
// neither end is a gap marker. Kept out of line, as such copies are few,
// so that the loop over the plain lines keeps its registers.
template <bool kSixteenBitIndices>
[[gnu::noinline]] void DrawLineWithGapsPacked(const LinePainter& painter, const PlainOffsets& offsets,
                                              const PackedOffsets& packed, const VisibleLine& line,
                                              const MapState& state, Colour colour) {
  const GeoPoint* const points = line.points;
  const std::int32_t last = line.pointCount - 1;
  const auto clamped = [points, last](std::int32_t j) { return points + std::min(j, last); };
  __m128i before = _mm_setzero_si128();
  // Whether the last point of `before` lies inside the canvas, and whether
  // its pixel is written.
  bool beforeInside = false;
  bool beforeWritten = false;
  for (std::int32_t s = 0; s <= last; s += 4) {
    const __m128i quad = PackedOffsets::Of(offsets, points + s, clamped(s + 1), clamped(s + 2), clamped(s + 3));
    const int inside = packed.Inside(quad);
    if (inside == PackedOffsets::kAllInside && (s == 0 || beforeInside)) {
      if (s == 0) {
        DrawQuad<kSixteenBitIndices>(painter, packed, quad, PackedOffsets::PrecedingAtStart(quad), colour);
      } else {
        if (!beforeWritten) {
          // The edge into this quad's first point is drawn, so its other
          // end is written too.
          const GeoPoint& p = points[s - 1];
          painter.PointInside(ProjectX(p, state), ProjectY(p, state), colour);
        }
        DrawQuad<kSixteenBitIndices>(painter, packed, quad, PackedOffsets::Preceding(quad, before), colour);
      }
      beforeInside = true;
      beforeWritten = true;
    } else {
      for (std::int32_t t = std::max(s, 1); t <= std::min(s + 3, last); ++t) {
        const GeoPoint& p = points[t - 1];
        const GeoPoint& q = points[t];
        if (!IsGapMarker(p) && !IsGapMarker(q)) {
          painter.Line(ProjectX(p, state), ProjectY(p, state), ProjectX(q, state), ProjectY(q, state), colour);
        }
      }
      beforeInside = (inside >> 12) == 0xF;
      beforeWritten = false;
    }
    before = quad;
  }
}

// The visible lines of a layer whose box of scanned view boxes projects
// inside a canvas that PackedOffsets fits: every plain line by
// DrawPlainLinePacked, every other by DrawLineWithGapsPacked where no gap
// marker projects onto the canvas, else by DrawLineWithGaps.
template <bool kSixteenBitIndices>
void DrawLinesPacked(const Canvas& canvas, const LinePainter& general, const LineLayer& layer, const MapState& state,
                     Colour colour) {
  // A painter of the loop's own, so that the compiler can see that no pixel
  // written changes its pixel memory or pitch.
  const LinePainter painter(canvas);
  const PlainOffsets offsets(state);
  const PackedOffsets packed(canvas);
  const GeoPoint gap{0.0, 0.0};
  const bool gapsOffCanvas = (packed.Inside(PackedOffsets::Of(offsets, &gap, &gap, &gap, &gap)) & 0xF) != 0xF;
  const VisibleLine* line = layer.visible.lines;
  const VisibleLine* const lastLine = line + layer.visible.lineCount;
  const std::uint8_t* notPlain = layer.VisibleLinesNotPlain();
  for (; line != lastLine; ++line, ++notPlain) {
    if (*notPlain == 0) {
      DrawPlainLinePacked<kSixteenBitIndices>(painter, offsets, packed, line->points, line->pointCount, colour);
    } else if (line->points != nullptr && line->pointCount >= 2) {
      if (gapsOffCanvas) {
        DrawLineWithGapsPacked<kSixteenBitIndices>(painter, offsets, packed, *line, state, colour);
      } else {
        DrawLineWithGaps(general, *line, state, colour);
      }
    }
  }
}

// The visible lines of a layer whose box of scanned view boxes projects
// within the truncation's range (and, with kInsideCanvas, inside the
// canvas). A plain line then has every point in that box, so a plain cast
// truncates its points, and with kInsideCanvas its edges need no bounds
// tests; every other line takes DrawLineWithGaps. The same pixels as
// DrawLineWithGaps for every line.
//
// Inside the canvas a plain line's first point's pixel and every further
// point's are written and only the edges longer than a pixel are drawn;
// beyond it its first point is drawn on its own, as the edge from it would
// write it too, and each edge that ends on the pixel the edge before ended
// on (or, for the first edge, on the first point) is passed over, its one
// pixel being written already. Two points on one pixel have the same
// offsets, so the test needs neither pixel.
template <bool kInsideCanvas>
void DrawLinesInRange(const Canvas& canvas, const LinePainter& general, const LineLayer& layer, const MapState& state,
                      Colour colour) {
  // A painter of the loop's own, so that the compiler can see that no pixel
  // written changes its pixel memory or pitch.
  const LinePainter painter(canvas);
  const PlainOffsets offsets(state);
  const auto draw = [&painter, colour](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    if constexpr (kInsideCanvas) {
      painter.LineBetweenInsidePoints(x0, y0, x1, y1, colour);
    } else {
      painter.Line(x0, y0, x1, y1, colour);
    }
  };
  const VisibleLine* line = layer.visible.lines;
  const VisibleLine* const lastLine = line + layer.visible.lineCount;
  const std::uint8_t* notPlain = layer.VisibleLinesNotPlain();
  for (; line != lastLine; ++line, ++notPlain) {
    if (*notPlain != 0) {
      if (line->points != nullptr && line->pointCount >= 2) {
        DrawLineWithGaps(general, *line, state, colour);
      }
      continue;
    }
    const GeoPoint* q = line->points;
    const GeoPoint* const end = q + line->pointCount;
    __m128i p = offsets.Of(q);
    if constexpr (kInsideCanvas) {
      painter.PointInside(ColumnOf(p), RowOf(p), colour);
      for (++q; q != end; ++q) {
        const __m128i next = offsets.Of(q);
        painter.PointInside(ColumnOf(next), RowOf(next), colour);
        if (FartherThanOnePixel(next, p)) {
          draw(ColumnOf(p), RowOf(p), ColumnOf(next), RowOf(next));
        }
        p = next;
      }
    } else {
      draw(ColumnOf(p), RowOf(p), ColumnOf(p), RowOf(p));
      for (++q; q != end; ++q) {
        const __m128i next = offsets.Of(q);
        if (!SameOffsets(next, p)) {
          draw(ColumnOf(p), RowOf(p), ColumnOf(next), RowOf(next));
          p = next;
        }
      }
    }
  }
}

}  // namespace

void DrawLayer(const Canvas& canvas, const LineLayer& layer, const MapState& state, Colour colour) {
  const VisibleSet& visible = layer.visible;
  if (visible.lines == nullptr) {
    return;
  }
  const LinePainter painter(canvas);
  if (!painter.Usable()) {
    return;
  }
  const ProjectedBox bounds = Project(layer.GapFreeBounds(), state, canvas);
  if (bounds.insideCanvas && PackedOffsets::Fits(canvas)) {
    if (PackedOffsets::IndicesFitSixteenBits(canvas)) {
      DrawLinesPacked<true>(canvas, painter, layer, state, colour);
    } else {
      DrawLinesPacked<false>(canvas, painter, layer, state, colour);
    }
    return;
  }
  if (bounds.insideCanvas) {
    DrawLinesInRange<true>(canvas, painter, layer, state, colour);
    return;
  }
  if (bounds.inRange) {
    DrawLinesInRange<false>(canvas, painter, layer, state, colour);
    return;
  }
  for (std::int32_t k = 0; k < visible.lineCount; ++k) {
    const VisibleLine& line = visible.lines[k];
    if (line.points != nullptr && line.pointCount >= 2) {
      DrawLineWithGaps(painter, line, state, colour);
    }
  }
}

void RunLayerStep(const Canvas& canvas, LineLayer& layer, const MapState& state, std::int32_t& rebuild,
                  double& progress, Colour colour) {
  AdvanceLayer(layer, state, rebuild, progress);
  DrawLayer(canvas, layer, state, colour);
}
