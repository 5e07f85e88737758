#include "geodata/trace/packed_fixed2.h"

#include <array>

namespace {

constexpr std::array<PackedFixed2Text, 2 * kPackedFixed2Limit> MakeTexts() {
  std::array<PackedFixed2Text, 2 * kPackedFixed2Limit> texts{};
  for (std::uint32_t packed = 0; packed < 2 * kPackedFixed2Limit; ++packed) {
    const bool negative = packed >= kPackedFixed2Limit;
    const std::uint32_t hundredths = packed % kPackedFixed2Limit;
    char* const bytes = texts[packed].bytes;
    std::uint32_t at = 0;
    if (negative) {
      bytes[at++] = '-';
    }
    const std::uint32_t whole = hundredths / 100;
    if (whole >= 100) {
      bytes[at++] = static_cast<char>('0' + whole / 100);
    }
    if (whole >= 10) {
      bytes[at++] = static_cast<char>('0' + whole / 10 % 10);
    }
    bytes[at++] = static_cast<char>('0' + whole % 10);
    bytes[at++] = '.';
    bytes[at++] = static_cast<char>('0' + hundredths / 10 % 10);
    bytes[at++] = static_cast<char>('0' + hundredths % 10);
    bytes[7] = static_cast<char>(at);
  }
  return texts;
}

}  // namespace

// Made by the compiler: the table is part of the library's constant data.
constexpr std::array<PackedFixed2Text, 2 * kPackedFixed2Limit> kPackedFixed2Texts = MakeTexts();
