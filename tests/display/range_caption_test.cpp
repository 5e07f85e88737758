// The caption text against the C library's own "%03.0f" in the C locale,
// for the ranges of the zoom cycle and for doubles of every kind.
#include "display/range_caption.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Each caption is made twice from the same value and buffer size, once by snprintf and once by
// FormatRangeCaption, and the tests compare the two strings. Both helpers return the text up to
// the first null, so a cut in a different place shows as a difference. The size must be at least
// 1, or there is no terminator to stop at.
std::string Reference(double value, std::size_t bufferBytes = 128) {
  std::vector<char> buffer(bufferBytes);
  std::snprintf(buffer.data(), buffer.size(), "RANGE %03.0f NM", value);
  return buffer.data();
}

std::string Formatted(double value, std::size_t bufferBytes = 128) {
  // The fill is not zero, so a terminator left out cannot go unnoticed, and the extra last byte
  // shows a write one past the size given.
  std::vector<char> buffer(bufferBytes + 1, '#');
  FormatRangeCaption(value, buffer.data(), bufferBytes);
  EXPECT_EQ(buffer[bufferBytes], '#') << "written past the buffer";
  return buffer.data();
}

class RangeCaption : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running under another locale.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
};

TEST_F(RangeCaption, TheZoomCycle) {
  const struct {
    double rangeFactor;
    const char* text;
  } cases[] = {
      // clang-format off
      {5.0, "RANGE 150 NM"},
      {2.5, "RANGE 075 NM"},
      {1.25, "RANGE 038 NM"},     // 37.5: tie, to even
      {0.625, "RANGE 019 NM"},    // 18.75
      {0.3125, "RANGE 009 NM"},   // 9.375
      {0.15625, "RANGE 005 NM"},  // 4.6875
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Formatted(c.rangeFactor * 30.0), c.text);
    // Checking the C library against the same text confirms the reference that the later tests
    // rely on alone.
    EXPECT_EQ(Reference(c.rangeFactor * 30.0), c.text);
  }
}

TEST_F(RangeCaption, TiesRoundToEvenOnTheExactBinaryValue) {
  // 36.5 gives 036 and 37.5 gives 038. 0.49999999999999994 must give 000, though adding 0.5 to it
  // in double precision yields 1.
  for (const double value : {0.5, 1.5, 2.5, 36.5, 37.5, 38.5, 999.5, 1000.5, 0.49999999999999994,
                             std::nextafter(37.5, 0.0), std::nextafter(37.5, 100.0), 4503599627370495.5}) {
    EXPECT_EQ(Formatted(value), Reference(value)) << value;
  }
}

TEST_F(RangeCaption, SignsSpecialValuesAndHugeNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double value :
       {0.0, -0.0, -0.4, -5.0, -37.5, -150.0, 1e15, 9007199254740993.0, 1.8446744073709552e19, 1e22, 1e100, 1e300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -1e200, inf, -inf, nan, -nan}) {
    EXPECT_EQ(Formatted(value), Reference(value)) << value;
  }
}

TEST_F(RangeCaption, RandomDoublesOfEveryMagnitude) {
  // The fixed seed repeats the same values on each run with the same library.
  std::mt19937 random(20031023);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t word = bits(random);
    double value;
    std::memcpy(&value, &word, sizeof value);
    ASSERT_EQ(Formatted(value), Reference(value)) << std::hexfloat << value;
  }
  // Random bit patterns seldom fall between 0.5 and 2000 in size, so this range gets its own run.
  std::uniform_real_distribution<double> small(-2000.0, 2000.0);
  for (int i = 0; i < 20000; ++i) {
    const double value = small(random);
    ASSERT_EQ(Formatted(value), Reference(value)) << value;
  }
}

TEST_F(RangeCaption, NarrowValuesArePaddedWithZerosAfterTheSign) {
  // Widths one to four around the zero padding, with and without a sign,
  // and values that round up into a longer text.
  for (const double value :
       {0.4,  0.5,  0.6,  9.4,  9.5,   9.6,   99.49,  99.5,    99.5000001, 999.5,  -0.5,
        -0.6, -1.0, -9.5, -9.6, -10.0, -99.5, -100.0, -1e-300, 1e-300,     -1e308, 1.7976931348623157e308}) {
    // The width of three counts the sign: -0.6 prints as -01, while -99.5 rounds to -100 and
    // outgrows it.
    EXPECT_EQ(Formatted(value), Reference(value)) << value;
  }
}

TEST_F(RangeCaption, EveryTruncationOfLongTexts) {
  // The longest captions (309 digits), cut at every length.
  for (const double value : {-1.7976931348623157e308, 1e308, -std::numeric_limits<double>::quiet_NaN()}) {
    // The longest text has 6 + 1 + 309 + 3 = 319 characters, so from 320 bytes on it fits whole.
    for (std::size_t bytes = 1; bytes < 330; ++bytes) {
      ASSERT_EQ(Formatted(value, bytes), Reference(value, bytes)) << value << " in " << bytes;
    }
  }
}

TEST_F(RangeCaption, ShortBuffersAreCutLikeSnprintf) {
  for (const std::size_t bytes :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{12}, std::size_t{13}, std::size_t{14}}) {
    // The text has 12 characters: 12 bytes lose the final M, 13 fit exactly.
    EXPECT_EQ(Formatted(150.0, bytes), Reference(150.0, bytes)) << bytes;
  }
  FormatRangeCaption(150.0, nullptr, 128);  // nothing to write into
}

}  // namespace
