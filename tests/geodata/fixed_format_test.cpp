#include "geodata/trace/fixed_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "clip_trace_text.h"
#include "geodata/trace/packed_fixed2.h"
#include "geodata/trace/trace_writer.h"

using tolvern_test::FormatClipTrace;

namespace {

// A formatter: writes the text of a value and returns its length.
using Formatter = std::size_t (*)(double value, char* out);

// FormatFixed2 with its tie test taken out, the broken formatter that the
// exactness checks must tell apart from printf: every value below 2^24 takes
// the short path, which rounds the exact halves up and trusts the double
// product near a tie.
std::size_t FormatFixed2WithoutTieTest(double value, char* out) {
  if (!(std::fabs(value) < 0x1p24)) {
    return FormatFixed2Exact(value, out);
  }
  const auto hundredths = static_cast<std::uint32_t>(std::fabs(value) * 100.0 + 0.5);
  const ShortFixed2 parts{std::signbit(value) ? 1u : 0u, hundredths};
  return static_cast<std::size_t>(WriteShortFixed2(parts, out) - out);
}

std::string Ours(double value, Formatter format = FormatFixed2) {
  char text[kFixed2MaxChars + 1];
  const std::size_t length = format(value, text);
  EXPECT_LE(length, kFixed2MaxChars);
  return std::string(text, length);
}

std::string Reference(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

class FixedFormat : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
};

testing::AssertionResult SameAsPrintf(double value, Formatter format = FormatFixed2) {
  const std::string ours = Ours(value, format);
  const std::string reference = Reference(value);
  if (ours == reference) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << ": got " << ours
                                     << ", printf gives " << reference;
}

TEST_F(FixedFormat, ChosenValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double chosen[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.125,
      0.375,
      0.625,
      0.875,
      -0.125,
      2.675,
      1.005,
      1.015,
      0.005,
      0.015,
      0.025,
      0.0049999999999999,
      -0.001,
      -0.004999,
      -0.005,
      -0.0051,
      0.995,
      9.995,
      99.995,
      999.995,
      0.5,
      1.5,
      2.5,
      1e300,
      -1e300,
      DBL_MAX,
      -DBL_MAX,
      DBL_MIN,
      DBL_TRUE_MIN,
      -DBL_TRUE_MIN,
      4e-320,
      1e22,
      1e23,
      9007199254740993.0,
      18446744073709551615.0,
      18446744073709551616.0,
      4294967295.5,
      4294967296.0,
      123456789.125,
      180.0,
      -180.0,
      90.0,
      53.5,
      -5.2,
      inf,
      -inf,
      nan,
      -nan,
      std::ldexp(1.0, 63),
      std::ldexp(1.0, 64),
      std::ldexp(1.0, 1023),
      std::ldexp(0.75, -1),
      1.0 / 3.0,
      2.0 / 3.0,
  };
  for (const double value : chosen) {
    ASSERT_TRUE(SameAsPrintf(value));
  }
  EXPECT_EQ(Ours(0.125), "0.12");
  EXPECT_EQ(Ours(0.375), "0.38");
  EXPECT_EQ(Ours(2.675), "2.67");
  EXPECT_EQ(Ours(-0.001), "-0.00");
  EXPECT_EQ(Ours(-nan), "-nan");
  EXPECT_EQ(Ours(1e300).size(), 301u + 3u);
}

TEST_F(FixedFormat, ExactHalvesRoundToEven) {
  // k / 8 and k / 400 for many k: every exactly representable tie, and
  // values next to it.
  for (int k = -20000; k <= 20000; ++k) {
    const double eighth = k / 8.0;
    ASSERT_TRUE(SameAsPrintf(eighth));
    ASSERT_TRUE(SameAsPrintf(std::nextafter(eighth, 1e9)));
    ASSERT_TRUE(SameAsPrintf(std::nextafter(eighth, -1e9)));
    ASSERT_TRUE(SameAsPrintf(k / 400.0));
    ASSERT_TRUE(SameAsPrintf(k * 0.005));
  }
}

TEST_F(FixedFormat, RandomBitPatternsOfEveryMagnitude) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 300000; ++n) {
    ASSERT_TRUE(SameAsPrintf(std::bit_cast<double>(random())));
  }
}

TEST_F(FixedFormat, RandomValuesAroundTheMap) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> degrees(-400.0, 400.0);
  std::uniform_int_distribution<int> exponent(-40, 80);
  for (int n = 0; n < 300000; ++n) {
    ASSERT_TRUE(SameAsPrintf(degrees(random)));
    ASSERT_TRUE(SameAsPrintf(std::ldexp(degrees(random), exponent(random))));
  }
}

TEST_F(FixedFormat, TraceLineMatchesPrintfOfTheWholeLine) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> degrees(-200.0, 200.0);
  for (int n = 0; n < 20000; ++n) {
    const GeoPoint p0{degrees(random), degrees(random)};
    const GeoPoint p1{degrees(random), std::bit_cast<double>(random())};
    const double m = n % 3 == 0 ? std::bit_cast<double>(random()) : degrees(random);
    char ours[kClipTraceMaxChars];
    const std::size_t length = FormatClipTrace(p0, p1, m, ours);
    char reference[2048];
    std::snprintf(reference, sizeof reference, "%.2f %.2f %.2f %.2f m=%.2f\n", p0.x, p1.x, p0.y, p1.y, m);
    ASSERT_EQ(std::string(ours, length), std::string(reference));
  }
}

// Values next to a tie of the hundredths, where the one multiplication of
// the short path cannot tell the side: decimal halves k + 0.005 x (2j + 1),
// which are never exact in binary, and the doubles a few units in the last
// place around them and around the exact ties k + j / 8.
std::vector<double> NearTies() {
  std::vector<double> values;
  for (int whole : {0, 1, 2, 7, 19, 59, 60, 179, 180, 999, 65535, 1000000, 2147483646}) {
    for (int j = 0; j < 100; ++j) {
      double tie = whole + 0.005 * (2 * j + 1);
      for (int ulps = 0; ulps < 4; ++ulps) {
        values.push_back(tie);
        values.push_back(-tie);
        tie = std::nextafter(tie, 1e10);
      }
    }
    for (int j = 1; j < 8; j += 2) {
      double below = whole + j / 8.0;
      double above = below;
      for (int ulps = 0; ulps < 4; ++ulps) {
        values.push_back(below);
        values.push_back(above);
        values.push_back(-above);
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e10);
      }
    }
  }
  return values;
}

// Doubles on both sides of where the short path hands over (2^24, and the
// whole parts of 1000 and more that it writes by division), of where
// earlier forms of it did (2^31, 2^-10), 0.005 and the rounding up to the
// next whole number.
std::vector<double> PathEdges() {
  std::vector<double> values;
  for (double edge : {16777216.0, 16777215.995, 16777215.0, 999.995, 1000.0, 2147483648.0, 2147483647.0, 0x1p-10, 0.005,
                      0.995, 9.995, 99.995, 2147483647.995, 0.0}) {
    double down = edge;
    double up = edge;
    for (int ulps = 0; ulps < 64; ++ulps) {
      for (double value : {down, up, -down, -up}) {
        values.push_back(value);
      }
      down = std::nextafter(down, -1e300);
      up = std::nextafter(up, 1e300);
    }
  }
  return values;
}

TEST_F(FixedFormat, ValuesNextToTiesAndPathEdges) {
  for (const double value : NearTies()) {
    ASSERT_TRUE(SameAsPrintf(value));
  }
  for (const double value : PathEdges()) {
    ASSERT_TRUE(SameAsPrintf(value));
  }
}

// The checks above must be able to fail: the formatter with its tie test
// taken out rounds the exact halves up and trusts the double product near
// a tie, and both the chosen values and the near-tie table catch it.
TEST_F(FixedFormat, AFormatterWithoutTheTieTestIsCaught) {
  EXPECT_EQ(Ours(0.125, FormatFixed2WithoutTieTest), "0.13");
  EXPECT_FALSE(SameAsPrintf(0.125, FormatFixed2WithoutTieTest));
  int caught = 0;
  for (const double value : NearTies()) {
    caught += SameAsPrintf(value, FormatFixed2WithoutTieTest) ? 0 : 1;
  }
  EXPECT_GT(caught, 100);
  int caughtAmongEighths = 0;
  for (int k = -20000; k <= 20000; ++k) {
    caughtAmongEighths += SameAsPrintf(k / 8.0, FormatFixed2WithoutTieTest) ? 0 : 1;
  }
  EXPECT_GT(caughtAmongEighths, 1000);
}

std::string PackedText(PackedFixed2 packed) {
  char text[16];
  return std::string(text, WritePackedFixed2(packed, text));
}

// Coordinates and slopes pack when they take the short path and round to
// less than 256 in magnitude, and then write the text printf gives them.
// Chosen values first, which all pack, then random ones of every size.
TEST_F(FixedFormat, PackedValuesWriteWhatPrintfGives) {
  std::vector<double> values = {0.0,      -0.0,    0.004,     -0.004,  1.0,     -1.0,    255.994,
                                -255.994, 3.14159, -42.5001,  179.994, -89.996, -180.0,  90.0,
                                1e-300,   -1e-300, 12.345678, 61.5,    127.994, -127.994};
  const std::size_t chosen = values.size();
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> angle(-1.5707, 1.5707);
  std::uniform_real_distribution<double> longitude(-256.0, 256.0);
  for (int n = 0; n < 200000; ++n) {
    values.push_back(std::tan(angle(random)));
    values.push_back(longitude(random));
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const PackedFixed2 packed = PackFixed2(values[k]);
    const std::string text = Reference(values[k]);
    const bool packs = std::fabs(std::stod(text)) < 256.0;
    ASSERT_EQ(packed != kNotPacked, packs) << values[k];
    if (k < chosen) {
      ASSERT_TRUE(packs) << values[k];
    }
    if (packs) {
      ASSERT_EQ(PackedText(packed), text);
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double unpacked : {255.995, -256.0, 1e9, nan, -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(PackFixed2(unpacked), kNotPacked) << unpacked;
  }
}

// Values at and next to a tie of the hundredths, which the short path
// leaves to the exact one, pack all the same, with the exact path's text:
// exact halves round to even, and the converter's "x.xx5000" is rarely an
// exact half.
TEST_F(FixedFormat, ValuesNearATiePackWithTheExactText) {
  std::vector<double> values = {0.125, 0.375, -0.125, 2.675, 61.125, -20.505, 255.985, -179.995, 1.005, 0.005};
  std::mt19937_64 random(29);
  std::uniform_int_distribution<int> thousandths(-255990, 255990);
  for (int n = 0; n < 20000; ++n) {
    const int t = thousandths(random) / 10 * 10 + 5;  // a five in the third decimal
    values.push_back(t / 1000.0);
    values.push_back(std::nextafter(t / 1000.0, 1e9));
    values.push_back(std::nextafter(t / 1000.0, -1e9));
  }
  std::size_t nearTies = 0;
  for (const double value : values) {
    ShortFixed2 parts;
    nearTies += ToShortFixed2(value, parts) ? 0U : 1U;
    const PackedFixed2 packed = PackFixed2(value);
    ASSERT_NE(packed, kNotPacked) << value;
    ASSERT_EQ(PackedText(packed), Reference(value)) << value;
  }
  EXPECT_GT(nearTies, 1000u) << "the case reaches the exact path";
}

// The first entry of `table` whose text is not what printf gives the value
// it stands for, or whose bytes past the text are not spaces (a trace line
// takes the first of them as the separator after the text), or the table's
// size when there is none.
std::size_t FirstWrongText(const PackedFixed2Table& table) {
  constexpr std::size_t kEntries = 2 * kPackedFixed2Limit;
  for (std::size_t packed = 0; packed < kEntries; ++packed) {
    const double magnitude = static_cast<double>(packed % kPackedFixed2Limit) / 100.0;
    const double value = packed >= kPackedFixed2Limit ? -magnitude : magnitude;
    const std::size_t length = table.lengths[packed];
    const char* const bytes = table.texts[packed];
    if (length > kPackedFixed2MaxChars || std::string(bytes, length) != Reference(value) ||
        std::string(bytes + length, kPackedFixed2StoredBytes - length) !=
            std::string(kPackedFixed2StoredBytes - length, ' ')) {
      return packed;
    }
  }
  return kEntries;
}

// Every text of the table, "-0.00" among them, and the longest; a table
// with one text, one length or one padding byte wrong fails the same check.
TEST_F(FixedFormat, EveryPackedTextIsWhatPrintfGives) {
  constexpr std::size_t kEntries = 2 * kPackedFixed2Limit;
  EXPECT_EQ(FirstWrongText(kPackedFixed2Table), kEntries);
  EXPECT_EQ(PackedText(kPackedFixed2Limit), "-0.00");
  EXPECT_EQ(PackedText(kEntries - 1).size(), kPackedFixed2MaxChars);
  auto broken = std::make_unique<PackedFixed2Table>(kPackedFixed2Table);
  broken->texts[12345][2] = '9';
  EXPECT_EQ(FirstWrongText(*broken), 12345u);
  broken = std::make_unique<PackedFixed2Table>(kPackedFixed2Table);
  broken->lengths[777] = static_cast<std::uint8_t>(broken->lengths[777] + 1);
  EXPECT_EQ(FirstWrongText(*broken), 777u);
  broken = std::make_unique<PackedFixed2Table>(kPackedFixed2Table);
  broken->texts[30000][7] = '0';
  EXPECT_EQ(FirstWrongText(*broken), 30000u);
}

TEST_F(FixedFormat, LongestLineFitsItsBuffer) {
  char line[kClipTraceMaxChars];
  const std::size_t length = FormatClipTrace({-DBL_MAX, -DBL_MAX}, {-DBL_MAX, -DBL_MAX}, -DBL_MAX, line);
  EXPECT_EQ(length, kClipTraceMaxChars);
}

}  // namespace
