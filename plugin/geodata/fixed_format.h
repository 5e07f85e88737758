// A double with two decimals, character for character as the C library's
// "%.2f" formats it in the C locale: the exact binary value rounded to
// nearest with ties to even, "-" for every value with the sign bit set
// ("-0.00"), "inf" and "nan" with their signs, and every integer digit of
// large values. Independent of the process locale.
#pragma once

#include <cstddef>

// Sign, the 309 integer digits of the largest double, point, two decimals.
constexpr std::size_t kFixed2MaxChars = 1 + 309 + 1 + 2;

// Writes the text to `out` (room for kFixed2MaxChars, no terminator
// written) and returns its length.
std::size_t FormatFixed2(double value, char* out);
