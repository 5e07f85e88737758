// The converter's own way of writing a coordinate, "%.6f": an optional minus
// sign, one to three whole digits, the point and six decimals ("-5.123456").
// Nearly every number of a line-set file has this form, so it is read here
// with no loop over its digits, inline in the loader's inner loop; every
// other form is left to the one-pass cursor's nine-digit reader.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

static_assert(std::endian::native == std::endian::little, "four digits are read as one little-endian word");

namespace converter_form {

// Bytes the form can take from the start of a number to the character
// after it: a sign, three whole digits, the point, six decimals, and one.
constexpr std::ptrdiff_t kReach = 12;

inline std::uint32_t DigitValue(char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - '0'; }

// Four characters that are all digits, as their number; false otherwise.
// The four bytes are worked at once: each byte less '0' must lie in 0..9,
// which a borrow (below '0') or a carry into the top bit (above '9') would
// show; a byte that is a digit neither borrows nor carries, so the first
// byte that is not a digit is always seen.
inline bool ReadFourDigits(const char* p, std::uint32_t& value) {
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  const std::uint32_t less = word - 0x30303030U;
  if (((word + 0x46464646U) | less) & 0x80808080U) {
    return false;
  }
  // The first character is the lowest byte: pairs first, then the four.
  const std::uint32_t pairs = (less * 10 + (less >> 8)) & 0x00FF00FFU;
  value = (pairs * 100 + (pairs >> 16)) & 0xFFFFU;
  return true;
}

// The number of the form at `start`, which must have kReach bytes of text
// after it. Returns the character after the sixth decimal, or null when the
// text there has another form (a fourth whole digit, a plus sign, no whole
// digit, fewer decimals...). A seventh decimal is not looked for: the
// number ends where it returns only when no digit follows, and every caller
// takes it only before a space or a line feed. Its value is the nine-digit
// reader's bit for bit: the digits as one exact integer, divided once by
// 10^6, which rounds correctly.
[[gnu::always_inline]] inline const char* ReadDecimal(const char* start, double& value) {
  const bool negative = *start == '-';
  const char* const p = start + (negative ? 1 : 0);
  const std::uint32_t d0 = DigitValue(p[0]);
  const std::uint32_t d1 = DigitValue(p[1]);
  const std::uint32_t d2 = DigitValue(p[2]);
  std::uint32_t whole = d0;
  const char* point = p + 1;
  if (d1 < 10) {
    whole = whole * 10 + d1;
    ++point;
    if (d2 < 10) {
      whole = whole * 10 + d2;
      ++point;
    }
  }
  if (d0 >= 10 || *point != '.') {
    return nullptr;
  }
  // The six decimals in the top six bytes of the eight from the digit
  // before the point, all checked and summed in one register.
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(point - 1));
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digitBytes = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  if ((~_mm_movemask_epi8(digitBytes) & 0xFC) != 0) {
    return nullptr;
  }
  // Pairs of decimals, then the pairs by 10000, 100 and 1.
  const __m128i pairs =
      _mm_madd_epi16(_mm_unpacklo_epi8(values, _mm_setzero_si128()), _mm_set_epi16(1, 10, 1, 10, 1, 10, 0, 0));
  const __m128i parts = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set_epi16(0, 0, 0, 0, 1, 100, 10000, 0));
  const auto decimals =
      static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(parts, _mm_shuffle_epi32(parts, 1))));
  const std::uint32_t digits = whole * 1000000 + decimals;
  const double magnitude = static_cast<double>(static_cast<std::int32_t>(digits)) / 1e6;
  value = negative ? -magnitude : magnitude;
  return point + 7;
}

}  // namespace converter_form
