#include "display/range_caption.h"

#include <cmath>
#include <cstdint>

namespace {

// Enough for the 309 digits of the largest double, a sign and padding.
constexpr std::size_t kNumberTextBytes = 320;
constexpr std::size_t kMinimumWidth = 3;

struct NumberText {
  char text[kNumberTextBytes];
  std::size_t length = 0;

  void Append(char c) {
    if (length < kNumberTextBytes) {
      text[length++] = c;
    }
  }
  void AppendText(const char* s) {
    while (*s != '\0') {
      Append(*s++);
    }
  }
};

// `value` rounded to a whole number, ties to even, as %.0f does under the
// default rounding mode. `value` is finite and not negative.
double RoundHalfToEven(double value) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2^52: every double from here on is whole
  if (value >= kAllWhole) {
    return value;
  }
  const double whole = std::floor(value);
  const double fraction = value - whole;  // exact below 2^52
  if (fraction > 0.5) {
    return whole + 1.0;
  }
  if (fraction == 0.5) {
    return std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
  }
  return whole;
}

// Appends the decimal digits of `whole`, a whole, finite, non-negative
// double, exactly. Values beyond 64 bits are expanded as mantissa x 2^e in
// base-10^9 limbs.
void AppendWholeDigits(NumberText& out, double whole) {
  constexpr std::uint32_t kLimbBase = 1000000000U;
  constexpr std::size_t kMaxLimbs = 40;  // 360 digits
  std::uint32_t limbs[kMaxLimbs] = {};   // least significant first
  std::size_t limbCount = 1;

  constexpr double kTwoTo64 = 18446744073709551616.0;
  if (whole < kTwoTo64) {
    std::uint64_t n = static_cast<std::uint64_t>(whole);
    limbCount = 0;
    do {
      limbs[limbCount++] = static_cast<std::uint32_t>(n % kLimbBase);
      n /= kLimbBase;
    } while (n != 0);
  } else {
    int exponent = 0;
    const double fraction = std::frexp(whole, &exponent);  // whole = fraction x 2^exponent
    std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int doublings = exponent - 53;
    limbCount = 0;
    while (mantissa != 0) {
      limbs[limbCount++] = static_cast<std::uint32_t>(mantissa % kLimbBase);
      mantissa /= kLimbBase;
    }
    while (doublings > 0) {
      const int step = doublings < 29 ? doublings : 29;
      doublings -= step;
      std::uint64_t carry = 0;
      for (std::size_t i = 0; i < limbCount; ++i) {
        const std::uint64_t product = (std::uint64_t{limbs[i]} << step) + carry;
        limbs[i] = static_cast<std::uint32_t>(product % kLimbBase);
        carry = product / kLimbBase;
      }
      while (carry != 0 && limbCount < kMaxLimbs) {
        limbs[limbCount++] = static_cast<std::uint32_t>(carry % kLimbBase);
        carry /= kLimbBase;
      }
    }
  }

  // The top limb without leading zeros, every other limb as nine digits.
  char digits[10];
  std::size_t count = 0;
  std::uint32_t top = limbs[limbCount - 1];
  do {
    digits[count++] = static_cast<char>('0' + top % 10U);
    top /= 10U;
  } while (top != 0);
  while (count > 0) {
    out.Append(digits[--count]);
  }
  for (std::size_t i = limbCount - 1; i-- > 0;) {
    std::uint32_t limb = limbs[i];
    for (std::size_t k = 9; k-- > 0;) {
      digits[k] = static_cast<char>('0' + limb % 10U);
      limb /= 10U;
    }
    for (std::size_t k = 0; k < 9; ++k) {
      out.Append(digits[k]);
    }
  }
}

// `value` as "%03.0f" prints it.
NumberText FormatNumber(double value) {
  NumberText sign;
  if (std::signbit(value)) {
    sign.Append('-');
  }
  NumberText body;
  bool zeroPad = true;
  if (std::isnan(value)) {
    body.AppendText("nan");
    zeroPad = false;
  } else if (std::isinf(value)) {
    body.AppendText("inf");
    zeroPad = false;
  } else {
    AppendWholeDigits(body, RoundHalfToEven(std::fabs(value)));
  }

  NumberText result;
  for (std::size_t i = 0; i < sign.length; ++i) {
    result.Append(sign.text[i]);
  }
  const std::size_t width = sign.length + body.length;
  for (std::size_t i = width; i < kMinimumWidth; ++i) {
    result.Append(zeroPad ? '0' : ' ');
  }
  for (std::size_t i = 0; i < body.length; ++i) {
    result.Append(body.text[i]);
  }
  return result;
}

}  // namespace

void FormatRangeCaption(double value, char* buffer, std::size_t bufferBytes) {
  if (buffer == nullptr || bufferBytes == 0) {
    return;
  }
  std::size_t used = 0;
  const auto put = [&](char c) {
    if (used + 1 < bufferBytes) {
      buffer[used++] = c;
    }
  };
  for (const char* s = "RANGE "; *s != '\0'; ++s) {
    put(*s);
  }
  const NumberText number = FormatNumber(value);
  for (std::size_t i = 0; i < number.length; ++i) {
    put(number.text[i]);
  }
  for (const char* s = " NM"; *s != '\0'; ++s) {
    put(*s);
  }
  buffer[used] = '\0';
}
