// Floating-point to integer conversion for pixels and arc-second
// differences: truncation toward zero, with a defined result for every
// double. The host's positions and distances may be anything, and a plain
// cast of a NaN, an infinity or a value beyond 32 bits is undefined.
#pragma once

#include <cstdint>

// Far outside any canvas a 32-bit process can hold, and small enough that
// adding or subtracting a window's worth of pixels cannot overflow.
constexpr std::int32_t kTruncationLimit = std::int32_t{1} << 30;

// `value` truncated toward zero when it lies within +-kTruncationLimit;
// beyond it, the limit of the same sign. NaN gives +kTruncationLimit, so it
// lands off every canvas and counts as a large movement.
constexpr std::int32_t TruncateTowardZero(double value) {
  constexpr double limit = static_cast<double>(kTruncationLimit);
  if (value >= -limit && value <= limit) {
    return static_cast<std::int32_t>(value);
  }
  return value < 0.0 ? -kTruncationLimit : kTruncationLimit;
}
