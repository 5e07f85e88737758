#include "display/range_caption.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

constexpr std::size_t kMinimumWidth = 3;
// Sign, the 309 integer digits of the largest double, and room to spare.
constexpr std::size_t kNumberTextBytes = 320;

}  // namespace

void FormatRangeCaption(double value, char* buffer, std::size_t bufferBytes) {
  if (buffer == nullptr || bufferBytes == 0) {
    return;
  }
  // std::to_chars with a precision writes what "%.0f" writes in the C
  // locale (the exact binary value rounded half to even, "-0", "inf",
  // "-nan"), whatever locale the process has set.
  char number[kNumberTextBytes];
  const std::to_chars_result written =
      std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 0);
  const std::size_t length = written.ec == std::errc{} ? static_cast<std::size_t>(written.ptr - number) : 0;

  // "%03.0f": zeros after the sign up to a width of three; the infinities
  // and NaNs are never shorter than that, so they need no space padding.
  const bool negative = length > 0 && number[0] == '-';
  const std::size_t padding = length < kMinimumWidth ? kMinimumWidth - length : 0;

  std::size_t used = 0;
  const auto put = [&](const char* text, std::size_t count) {
    const std::size_t room = bufferBytes - 1 - used;
    const std::size_t taken = count < room ? count : room;
    std::memcpy(buffer + used, text, taken);
    used += taken;
  };
  constexpr char kZeros[kMinimumWidth] = {'0', '0', '0'};
  put("RANGE ", 6);
  put(number, negative ? 1 : 0);
  put(kZeros, padding);
  put(number + (negative ? 1 : 0), length - (negative ? 1 : 0));
  put(" NM", 3);
  buffer[used] = '\0';
}
