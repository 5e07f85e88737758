#include "geodata/trace/point_texts.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "geodata/line_set/geo_alloc.h"
#include "geodata/trace/first_pass.h"

namespace {

// The short path of ToShortFixed2 (fixed_format.h) in both lanes of
// `values`: the same operations on the same doubles, so the same hundredths
// and the same test of a tie. Gives the hundredths in 32-bit lanes 0 and 1,
// and in `nearTie` each 64-bit lane all ones where that path leaves the
// value to the exact one (a NaN, and a value of 2^31 hundredths or more,
// among them: their hundredths convert to 0x80000000, far from the sum).
[[gnu::always_inline]] inline __m128i ShortHundredths(__m128d values, __m128d& nearTie) {
  const __m128d magnitudeBits = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
  const __m128d shifted =
      _mm_add_pd(_mm_mul_pd(_mm_and_pd(values, magnitudeBits), _mm_set1_pd(100.0)), _mm_set1_pd(0.5));
  const __m128i hundredths = _mm_cvttpd_epi32(shifted);
  const __m128d past = _mm_sub_pd(shifted, _mm_cvtepi32_pd(hundredths));
  const __m128d fromHalf = _mm_and_pd(_mm_sub_pd(past, _mm_set1_pd(0.5)), magnitudeBits);
  nearTie = _mm_cmpnlt_pd(fromHalf, _mm_set1_pd(0.5 - kTieMargin));
  return hundredths;
}

// The packed texts (packed_fixed2.h) of the four doubles of `low` and
// `high`, in that order, in 32-bit lanes, and whether PackFixed2 must decide
// some of them instead: a value the short path leaves to the exact one, or
// one whose text has no packed form.
[[gnu::always_inline]] inline __m128i PackFour(__m128d low, __m128d high, bool& unsure) {
  __m128d lowNearTie;
  __m128d highNearTie;
  const __m128i hundredths = _mm_unpacklo_epi64(ShortHundredths(low, lowNearTie), ShortHundredths(high, highNearTie));
  const __m128i nearTie =
      _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(lowNearTie), _mm_castpd_ps(highNearTie), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i tooLarge = _mm_cmpgt_epi32(hundredths, _mm_set1_epi32(static_cast<int>(kPackedFixed2Limit) - 1));
  unsure = _mm_movemask_epi8(_mm_or_si128(nearTie, tooLarge)) != 0;
  // The sign bits, from the upper word of each double.
  const __m128i negative = _mm_srai_epi32(
      _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(3, 1, 3, 1))), 31);
  return _mm_add_epi32(hundredths, _mm_and_si128(negative, _mm_set1_epi32(static_cast<int>(kPackedFixed2Limit))));
}

// PackFour of the two doubles of `values` alone, in lanes 0 and 1.
[[gnu::always_inline]] inline __m128i PackTwo(__m128d values, bool& unsure) {
  __m128d nearTieWide;
  const __m128i hundredths = ShortHundredths(values, nearTieWide);
  const __m128i nearTie = _mm_shuffle_epi32(_mm_castpd_si128(nearTieWide), _MM_SHUFFLE(2, 2, 2, 0));
  const __m128i tooLarge = _mm_cmpgt_epi32(hundredths, _mm_set1_epi32(static_cast<int>(kPackedFixed2Limit) - 1));
  unsure = (_mm_movemask_epi8(_mm_or_si128(nearTie, tooLarge)) & 0xFF) != 0;
  const __m128i negative = _mm_srai_epi32(_mm_shuffle_epi32(_mm_castpd_si128(values), _MM_SHUFFLE(3, 3, 3, 1)), 31);
  return _mm_add_epi32(hundredths, _mm_and_si128(negative, _mm_set1_epi32(static_cast<int>(kPackedFixed2Limit))));
}

// The 32-bit lanes of `packed` (each below 2 x kPackedFixed2Limit) in its
// low 16-bit lanes, twice: a signed pack of them less 32768, then back.
[[gnu::always_inline]] inline __m128i ToPackedFixed2Lanes(__m128i packed) {
  const __m128i lowered = _mm_sub_epi32(packed, _mm_set1_epi32(32768));
  return _mm_add_epi16(_mm_packs_epi32(lowered, lowered), _mm_set1_epi16(INT16_MIN));
}

// FirstPassSlope's quotient for the edges p0-p1 and p1-p2 in the two lanes,
// the same difference and division. An edge whose ends have equal x (for
// which FirstPassSlope gives 0) divides by zero here: its lane is infinite
// or NaN, which the short path never takes, so PackFixed2 of FirstPassSlope
// decides it.
[[gnu::always_inline]] inline __m128d TwoQuotients(__m128d p0, __m128d p1, __m128d p2) {
  const __m128d first = _mm_sub_pd(p1, p0);
  const __m128d second = _mm_sub_pd(p2, p1);
  return _mm_div_pd(_mm_unpackhi_pd(first, second), _mm_unpacklo_pd(first, second));
}

// Each lane set where low <= point <= high in that coordinate.
[[gnu::always_inline]] inline __m128d WithinBox(__m128d point, __m128d low, __m128d high) {
  return _mm_and_pd(_mm_cmple_pd(low, point), _mm_cmple_pd(point, high));
}

// The texts of point `point` by PackFixed2, one coordinate at a time, and
// whether they let the polyline be copied whole (packed, and not the gap
// marker).
[[gnu::always_inline]] inline bool PackPointAlone(GeoPoint point, PackedPoint& texts) {
  texts = PackedPoint{PackFixed2(point.x), PackFixed2(point.y)};
  bool whole = HasPackedTexts(texts);
  // The gap marker packs as 0.00 or -0.00 in both coordinates, which have
  // no bit outside kPackedFixed2Limit: only such texts need the comparison
  // of the point itself.
  if (((texts.x | texts.y) & ~kPackedFixed2Limit) == 0) {
    whole &= !IsGapMarker(point);
  }
  return whole;
}

}  // namespace

void PointTexts::Build(const LineSegment* segments, std::uint32_t count) {
  Release();
  std::size_t points = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    points += segments[k].points != nullptr ? std::size_t{segments[k].pointCount} : 0;
  }
  // One entry more than the points, so that even a set without points has
  // blocks and Of stays valid.
  pointCount_ = points + 1;
  polylines_ = count;
  firstPoint_ = AllocateGeoArray<std::size_t>(count);
  copiesWhole_ = AllocateGeoArray<std::uint8_t>(count);
  segmentHasPoints_ = AllocateGeoArray<std::uint8_t>(count);
  points_ = AllocateGeoArray<PackedPoint>(pointCount_);
  slopes_ = AllocateGeoArray<PackedFixed2>(pointCount_);
  if ((count > 0 && (firstPoint_ == nullptr || copiesWhole_ == nullptr || segmentHasPoints_ == nullptr)) ||
      points_ == nullptr || slopes_ == nullptr) {
    Release();
    return;
  }
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    const LineSegment& s = segments[k];
    firstPoint_[k] = at;
    copiesWhole_[k] = s.pointCount == 0 ? 1 : 0;
    segmentHasPoints_[k] = s.points != nullptr && s.pointCount > 0 ? 1 : 0;
    const GeoPoint* const p = s.points;
    if (p == nullptr || s.pointCount == 0) {
      continue;
    }
    const std::uint32_t n = s.pointCount;
    // Locals, so that the 32-bit build keeps them in registers rather than
    // loading them again through `this` for every point.
    PackedPoint* const pointsOut = points_ + at;
    PackedFixed2* const slopesOut = slopes_ + at;
    // Both coordinates tested against the box at once: a lane stays set
    // while every point lies within the box in it (a NaN fails both tests).
    const __m128d boxLow = _mm_set_pd(s.minY, s.minX);
    const __m128d boxHigh = _mm_set_pd(s.maxY, s.maxX);
    __m128d inBox = _mm_castsi128_pd(_mm_set1_epi32(-1));
    bool whole = true;
    // Two points and the edges that start at them at a time: points j and
    // j + 1, edges j and j + 1 (which ends at point j + 2). At the last
    // pair, point j + 1 is the polyline's last, which starts no edge: a
    // point one degree east of it stands in for point j + 2, so that its
    // lane has a plain quotient, and its text is kNotPacked.
    const std::uint32_t pairsEnd = n & ~std::uint32_t{1};
    std::uint32_t j = 0;
    for (; j < pairsEnd; j += 2) {
      const __m128d first = _mm_loadu_pd(&p[j].x);
      const __m128d second = _mm_loadu_pd(&p[j + 1].x);
      inBox = _mm_and_pd(inBox, _mm_and_pd(WithinBox(first, boxLow, boxHigh), WithinBox(second, boxLow, boxHigh)));
      // x and y of point j, then of point j + 1.
      bool unsure = false;
      const __m128i pointTexts = PackFour(first, second, unsure);
      if (!unsure) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pointsOut + j), ToPackedFixed2Lanes(pointTexts));
        // Texts of 0.00 or -0.00 in both coordinates of a point: it may be
        // the gap marker.
        const __m128i zeros = _mm_cmpeq_epi32(
            _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(kPackedFixed2Limit)), pointTexts), _mm_setzero_si128());
        const int zero = _mm_movemask_ps(_mm_castsi128_ps(zeros));
        if ((zero & (zero >> 1) & 5) != 0) {
          whole &= !IsGapMarker(p[j]) && !IsGapMarker(p[j + 1]);
        }
      } else {
        whole &= PackPointAlone(p[j], pointsOut[j]);
        whole &= PackPointAlone(p[j + 1], pointsOut[j + 1]);
      }
      const bool lastPair = j + 2 == n;
      const __m128d third = lastPair ? _mm_add_pd(second, _mm_set_pd(0.0, 1.0)) : _mm_loadu_pd(&p[j + 2].x);
      const __m128d slopes = TwoQuotients(first, second, third);
      const __m128i slopeTexts = PackTwo(slopes, unsure);
      if (!unsure) {
        const auto both = static_cast<std::uint32_t>(_mm_cvtsi128_si32(ToPackedFixed2Lanes(slopeTexts)));
        std::memcpy(slopesOut + j, &both, sizeof both);
      } else {
        slopesOut[j] = PackFixed2(FirstPassSlope(p[j], p[j + 1]));
        slopesOut[j + 1] = lastPair ? kNotPacked : PackFixed2(FirstPassSlope(p[j + 1], p[j + 2]));
      }
      if (lastPair) {
        slopesOut[j + 1] = kNotPacked;
      }
    }
    // The last point of an odd count, whose edge from the point before it
    // its pair gave; it starts none.
    if (j < n) {
      const __m128d point = _mm_loadu_pd(&p[j].x);
      inBox = _mm_and_pd(inBox, WithinBox(point, boxLow, boxHigh));
      bool unsure = false;
      const __m128i pointTexts = PackTwo(point, unsure);
      if (!unsure) {
        const auto texts = static_cast<std::uint32_t>(_mm_cvtsi128_si32(ToPackedFixed2Lanes(pointTexts)));
        std::memcpy(pointsOut + j, &texts, sizeof texts);
        if ((texts & ~(kPackedFixed2Limit * 0x10001U)) == 0) {
          whole &= !IsGapMarker(p[j]);
        }
      } else {
        whole &= PackPointAlone(p[j], pointsOut[j]);
      }
      slopesOut[j] = kNotPacked;
    }
    at += n;
    whole &= _mm_movemask_pd(inBox) == 3;
    copiesWhole_[k] = whole ? 1 : 0;
  }
}

void PointTexts::Release() {
  ReleaseGeoArray(points_, pointCount_);
  ReleaseGeoArray(slopes_, pointCount_);
  ReleaseGeoArray(firstPoint_, polylines_);
  ReleaseGeoArray(copiesWhole_, polylines_);
  ReleaseGeoArray(segmentHasPoints_, polylines_);
  pointCount_ = 0;
  polylines_ = 0;
}
