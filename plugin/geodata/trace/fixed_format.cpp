#include "geodata/trace/fixed_format.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

using fixed_format_detail::kDigitPairs;

// Digits of `value`, written backwards ending just before `end`; returns
// the first digit's position. Divides in 32 bits where the value allows,
// which a 32-bit host does much faster than 64-bit division.
char* WriteDigitsBackwards(std::uint64_t value, char* end) {
  char* p = end;
  while (value > UINT32_MAX) {
    const std::uint64_t rest = value / 100;
    const unsigned pair = static_cast<unsigned>(value - rest * 100);
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * pair], 2);
    value = rest;
  }
  auto small = static_cast<std::uint32_t>(value);
  while (small >= 100) {
    const std::uint32_t rest = small / 100;
    const std::uint32_t pair = small - rest * 100;
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * pair], 2);
    small = rest;
  }
  if (small >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * small], 2);
  } else {
    *--p = static_cast<char>('0' + small);
  }
  return p;
}

char* WriteUnsigned(std::uint64_t value, char* out) {
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* first = WriteDigitsBackwards(value, end);
  const auto length = static_cast<std::size_t>(end - first);
  std::memcpy(out, first, length);
  return out + length;
}

// The integer mantissa x 2^exponent (exponent up to 971) in decimal, by
// long division of its binary digits by 10^9.
char* WriteLargeInteger(std::uint64_t mantissa, int exponent, char* out) {
  constexpr int kLimbs = 34;  // 53 + 971 bits, in 32-bit limbs, with room
  std::uint32_t limbs[kLimbs] = {};
  const int word = exponent / 32;
  const int bit = exponent % 32;
  // mantissa << bit spans at most three limbs.
  const std::uint64_t low = mantissa << bit;
  const std::uint64_t high = bit == 0 ? 0 : mantissa >> (64 - bit);
  limbs[word] = static_cast<std::uint32_t>(low);
  limbs[word + 1] = static_cast<std::uint32_t>(low >> 32);
  limbs[word + 2] = static_cast<std::uint32_t>(high);
  int used = word + 3;
  while (used > 0 && limbs[used - 1] == 0) {
    --used;
  }

  constexpr std::uint32_t kBillion = 1000000000;
  std::uint32_t groups[kLimbs + 2];  // nine digits each, least significant first
  int groupCount = 0;
  while (used > 0) {
    std::uint64_t remainder = 0;
    for (int k = used - 1; k >= 0; --k) {
      const std::uint64_t current = (remainder << 32) | limbs[k];
      limbs[k] = static_cast<std::uint32_t>(current / kBillion);
      remainder = current % kBillion;
    }
    groups[groupCount++] = static_cast<std::uint32_t>(remainder);
    while (used > 0 && limbs[used - 1] == 0) {
      --used;
    }
  }
  out = WriteUnsigned(groups[groupCount - 1], out);
  for (int g = groupCount - 2; g >= 0; --g) {
    char nine[9];
    char* first = WriteDigitsBackwards(groups[g], nine + 9);
    while (first != nine) {
      *--first = '0';
    }
    std::memcpy(out, nine, 9);
    out += 9;
  }
  return out;
}

}  // namespace

namespace fixed_format_detail {

char* WriteLargeWholeWithPoint(std::uint32_t whole, char* out) {
  out = WriteUnsigned(whole, out);
  *out = '.';
  return out + 1;
}

}  // namespace fixed_format_detail

// Exact for every double: value = mantissa x 2^exponent is worked in
// integers.
std::size_t FormatFixed2Exact(double value, char* out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  char* p = out;
  if ((bits >> 63) != 0) {
    *p++ = '-';
  }
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    std::memcpy(p, mantissa != 0 ? "nan" : "inf", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // value = mantissa x 2^exponent exactly.
  if (exponent >= 0) {
    // An integer: no rounding, the decimals are zero.
    if (exponent <= 10) {
      p = WriteUnsigned(mantissa << exponent, p);
    } else {
      p = WriteLargeInteger(mantissa, exponent, p);
    }
    std::memcpy(p, ".00", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  // Hundredths: mantissa x 100 (below 2^60) / 2^shift, rounded to nearest,
  // ties to even.
  const int shift = -exponent;
  std::uint64_t hundredths = 0;
  if (shift < 64) {
    const std::uint64_t scaled = mantissa * 100;
    hundredths = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (hundredths & 1) != 0)) {
      ++hundredths;
    }
  }
  // With shift 64 or more the value is below 2^-11, far under 0.005.
  const std::uint64_t whole = hundredths / 100;
  const auto cents = static_cast<unsigned>(hundredths - whole * 100);
  p = WriteUnsigned(whole, p);
  *p++ = '.';
  std::memcpy(p, &kDigitPairs[2 * cents], 2);
  return static_cast<std::size_t>(p + 2 - out);
}
