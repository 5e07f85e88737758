// The frame's projection of line points, two lanes at once, and four
// points' offsets packed into one register of 16-bit words, from which
// their pixel indices and the length of the edges between them follow
// without leaving it. Shared by the layer step and its benchmark limit, so
// that both project by the same arithmetic.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "display/map_frame_layout.h"
#include "display/map_state.h"
#include "geodata/line_set/geo_types.h"

// A point's two truncated scaled offsets from the centre, of its longitude
// and its latitude, in the two low 32-bit lanes (the high two hold 0). Each
// lane takes the same subtraction, product and truncation as ProjectX and
// ProjectY take, so for a point whose offsets lie in the truncation's range
// both come out as the frame's own, in one pass for the two.
class PlainOffsets {
 public:
  explicit PlainOffsets(const MapState& state)
      : centre_(_mm_set_pd(state.centreLatitude, state.centreLongitude)), scale_(_mm_set1_pd(state.scale)) {}

  [[gnu::always_inline]] __m128i Of(const GeoPoint* point) const {
    return _mm_cvttpd_epi32(_mm_mul_pd(scale_, _mm_sub_pd(_mm_loadu_pd(&point->x), centre_)));
  }

 private:
  __m128d centre_;
  __m128d scale_;
};
static_assert(sizeof(GeoPoint) == 2 * sizeof(double) && offsetof(GeoPoint, y) == sizeof(double),
              "a point's longitude and latitude fill one 16-byte load");

// Four points' offsets as eight 16-bit words, (x, y) of the first point in
// words 0 and 1 up to the fourth's in words 6 and 7, and what follows from
// them on a canvas whose sides and pitch are at most kMaxSide: the offsets
// of a point inside it, the difference of two such offsets plus one, and
// the pitch negated all fit 16 signed bits, so packing loses nothing and
// the word arithmetic does not wrap.
class PackedOffsets {
 public:
  static constexpr std::int32_t kMaxSide = 32767;

  static bool Fits(const Canvas& canvas) {
    return canvas.width <= kMaxSide && canvas.height <= kMaxSide && canvas.pitch <= kMaxSide;
  }

  // For a canvas that Fits.
  explicit PackedOffsets(const Canvas& canvas)
      : rowSteps_(_mm_set_epi16(static_cast<std::int16_t>(-canvas.pitch), 1, static_cast<std::int16_t>(-canvas.pitch),
                                1, static_cast<std::int16_t>(-canvas.pitch), 1,
                                static_cast<std::int16_t>(-canvas.pitch), 1)),
        centreIndex_(_mm_set1_epi32(map_frame::kCentre * canvas.pitch + map_frame::kCentre)),
        beforeInside_(Pairs(-map_frame::kCentre - 1, map_frame::kCentre - canvas.height)),
        beyondInside_(Pairs(canvas.width - map_frame::kCentre, map_frame::kCentre + 1)) {}

  // The four points' offsets, each of a point inside the canvas.
  [[gnu::always_inline]] static __m128i Of(const PlainOffsets& offsets, const GeoPoint* a, const GeoPoint* b,
                                           const GeoPoint* c, const GeoPoint* d) {
    return _mm_packs_epi32(_mm_unpacklo_epi64(offsets.Of(a), offsets.Of(b)),
                           _mm_unpacklo_epi64(offsets.Of(c), offsets.Of(d)));
  }

  // The pixel index y x pitch + x of each point, in 32-bit lanes: the row
  // 100 - y offset and the column 100 + x offset, in one multiply-add.
  [[gnu::always_inline]] __m128i PixelIndices(__m128i quad) const {
    return _mm_add_epi32(_mm_madd_epi16(quad, rowSteps_), centreIndex_);
  }

  // Whether every pixel index of a usable canvas that Fits lies below
  // 2^16, so that the low word of each lane of PixelIndices is the whole
  // index: an index is at most (height - 1) x pitch + width - 1, below
  // pitch x height.
  static bool IndicesFitSixteenBits(const Canvas& canvas) { return canvas.pitch * canvas.height <= 0x10000; }

  // Index k (0 to 3) of PixelIndices, for a canvas whose indices fit 16
  // bits: one word extracted, rather than a lane shuffled down and moved.
  template <int k>
  [[gnu::always_inline]] static std::int32_t SixteenBitIndex(__m128i indices) {
    return _mm_extract_epi16(indices, 2 * k);
  }

  // The offsets of the point before each of `quad`'s: the point before its
  // first is the last of `before`, the quad that came before it.
  [[gnu::always_inline]] static __m128i Preceding(__m128i quad, __m128i before) {
    // Taken a point (two words, one 32-bit lane) at a time: first the last
    // of `before` twice and the first of `quad` twice, then from those the
    // first and the third lane and quad's second and third.
    const __m128 q = _mm_castsi128_ps(quad);
    const __m128 joint = _mm_shuffle_ps(_mm_castsi128_ps(before), q, _MM_SHUFFLE(0, 0, 3, 3));
    return _mm_castps_si128(_mm_shuffle_ps(joint, q, _MM_SHUFFLE(2, 1, 2, 0)));
  }

  // The same for a quad whose first point starts a line: the point before
  // it is itself, an edge of no length.
  [[gnu::always_inline]] static __m128i PrecedingAtStart(__m128i quad) {
    const __m128 q = _mm_castsi128_ps(quad);
    return _mm_castps_si128(_mm_shuffle_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 0, 0, 0)), q, _MM_SHUFFLE(2, 1, 2, 0)));
  }

  // A mask of 16 bits, four for each point from the first, two for each
  // axis, set where the edge from the point before it is longer than one
  // pixel on that axis.
  // A word's difference d lies in -1..1 exactly when d + 1 lies in 0..2
  // read unsigned; adding 0x8000 more turns that into the signed range
  // -32768..-32766, so one signed compare finds the others.
  [[gnu::always_inline]] static int LongEdges(__m128i quad, __m128i preceding) {
    const __m128i biased = _mm_add_epi16(_mm_sub_epi16(quad, preceding), _mm_set1_epi16(-0x7FFF));
    return _mm_movemask_epi8(_mm_cmpgt_epi16(biased, _mm_set1_epi16(-0x7FFE)));
  }

  // A mask of 16 bits, four for each point from the first, all four set
  // where the point's pixel lies inside the canvas (two for each of its
  // offsets, set where that offset does). The quad may hold the offsets of
  // any points: an offset beyond 16 bits, packed with saturation, stays
  // beyond the canvas, and so does one that the conversion could not
  // represent.
  [[gnu::always_inline]] int Inside(__m128i quad) const {
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi16(quad, beforeInside_), _mm_cmpgt_epi16(beyondInside_, quad)));
  }
  static constexpr int kAllInside = 0xFFFF;

 private:
  // Words (x, y) repeated for the four points.
  static __m128i Pairs(std::int32_t x, std::int32_t y) {
    return _mm_set1_epi32(
        static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFU)));
  }

  __m128i rowSteps_;
  __m128i centreIndex_;
  // The offsets inside the canvas lie strictly between these, on each axis:
  // column 100 + x from 0 to width - 1, row 100 - y from 0 to height - 1.
  __m128i beforeInside_;
  __m128i beyondInside_;
};

// The column and row of point k (0 to 3) of a quad stored as words.
inline std::int32_t PackedColumn(const std::int16_t* words, int k) { return map_frame::kCentre + words[2 * k]; }
inline std::int32_t PackedRow(const std::int16_t* words, int k) { return map_frame::kCentre - words[2 * k + 1]; }
