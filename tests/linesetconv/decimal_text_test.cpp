// Reading and writing numbers without the locale, against the C library's
// own conversions (this test process runs in the "C" locale).
#include "decimal_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using linesetconv::kFixedSixMaxChars;
using linesetconv::ReadDecimal;
using linesetconv::WriteFixedSix;

// Same bits, or both NaN with the same sign (a NaN's payload is not written).
::testing::AssertionResult SameDouble(const std::string& text, double got, double want) {
  // NaNs are settled before the byte comparison, since two NaNs with different payloads would fail
  // it. The sign still has to match because "-nan" and "nan" are different texts.
  if (std::isnan(got) && std::isnan(want) && std::signbit(got) == std::signbit(want)) {
    return ::testing::AssertionSuccess();
  }
  // Comparing bytes rather than using == keeps -0.0 and 0.0 apart, so a reader that loses the sign
  // of "-0" is caught.
  if (std::memcmp(&got, &want, sizeof got) == 0) {
    return ::testing::AssertionSuccess();
  }
  char a[64];
  char b[64];
  // "%a" shows the exact binary value, so two doubles that differ only in the last bit still print
  // differently in the failure message.
  std::snprintf(a, sizeof a, "%a", got);
  std::snprintf(b, sizeof b, "%a", want);
  return ::testing::AssertionFailure() << "\"" << text << "\": read " << a << ", strtod gives " << b;
}

// strtod needs a terminated string and stops at the first NUL, so the texts compared through this
// function must not contain one. Text without a number gives 0.
double CReference(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(ConverterReadDecimal, MatchesStrtodOnNotableTexts) {
  // Several entries sit right at a rounding border. 9007199254740993 is 2^53 + 1, halfway between
  // two doubles, and goes to the even one, 9007199254740992. 2.4703282292062327e-324 lies just
  // below half the smallest subnormal and reads as 0, while the same text ending in 28 lies just
  // above and reads as that subnormal. The "\x01" and "5" are separate literals because "\x015"
  // would be taken as one hexadecimal escape.
  const char* const texts[] = {"",
                               " ",
                               "1",
                               "-1",
                               "+1",
                               "+-1",
                               "-+1",
                               "--1",
                               "-",
                               "+",
                               ".",
                               "-.",
                               ".5",
                               "5.",
                               "-0",
                               "+0",
                               "0.0",
                               "  \t\n\v\f\r42",
                               "12abc",
                               "1e5",
                               "1E-5",
                               "1e",
                               "1e+",
                               "1e-x",
                               "-1.5e-3junk",
                               "007",
                               "1,5",
                               "123456789012345678901234567890",
                               "0.000000000000000000000000000001234",
                               "1.7976931348623157e308",
                               "1.7976931348623159e308",
                               "1e309",
                               "-1e400",
                               "1e-320",
                               "-4e-324",
                               "2e-324",
                               "1e-400",
                               "-1e-400",
                               "2.4703282292062327e-324",
                               "2.4703282292062328e-324",
                               "0.1",
                               "9007199254740993",
                               "inf",
                               "-inf",
                               "+INF",
                               "Infinity",
                               "infinit",
                               "infinityx",
                               "nan",
                               "-nan",
                               "NaN",
                               "nan(123)",
                               "nan(",
                               "nanx",
                               "0x10",
                               "0X1p4",
                               "-0x1.8p1",
                               "0x.8",
                               "0x",
                               "0xg",
                               "-0x",
                               "0x1p99999",
                               "0x1p-99999",
                               "0x-1",
                               "0x.",
                               "1e0000000000000000001",
                               "1e-99999999999999999999",
                               "0e99999",
                               "0.0e-99999",
                               "\x01"
                               "5",
                               "5\r\n",
                               "1.0000005"};
  for (const char* text : texts) {
    EXPECT_TRUE(SameDouble(text, ReadDecimal(text), CReference(text)));
  }
}

// Text of one to `mostPieces` pieces, each picked at random.
template <std::size_t kPieces>
std::string TextOfPieces(std::mt19937& random, const char* const (&pieces)[kPieces], int mostPieces) {
  std::string text;
  // The remainder runs from 0 to mostPieces - 1, so adding 1 gives 1 to 6 pieces for an argument
  // of 6 and never an empty text. mostPieces must be positive, since the remainder by zero is
  // undefined.
  const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(mostPieces));
  for (int k = 0; k < length; ++k) {
    text += pieces[random() % kPieces];
  }
  return text;
}

// Random texts built from the pieces numbers are made of.
TEST(ConverterReadDecimal, MatchesStrtodOnRandomTexts) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failing text comes
  // up again on each run. Plain remainders keep that true, whereas the library's distributions may
  // differ between implementations.
  std::mt19937 random(20240601);
  const char* const pieces[] = {"0", "1",  "5", "9", "00", "123", "999999999", ".",   "e",    "E",    "+",     "-", " ",
                                "x", "0x", "p", "a", "F",  "inf", "nan",       "e30", "e-30", "e308", "e-320", "\t"};
  for (int i = 0; i < 40000; ++i) {
    const std::string text = TextOfPieces(random, pieces, 6);
    // ASSERT ends the test at the first mismatch instead of printing thousands of similar ones.
    ASSERT_TRUE(SameDouble(text, ReadDecimal(text), CReference(text)));
  }
}

TEST(ConverterReadDecimal, MatchesStrtodOnWrittenDoubles) {
  std::mt19937_64 random(77);
  for (int i = 0; i < 20000; ++i) {
    // Any 64-bit pattern is a double, so this reaches subnormals, infinities and NaNs as well as
    // ordinary values of every magnitude.
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // Both formats need at most 24 characters and a NUL here, for example
    // "-1.7976931348623157e+308".
    char text[64];
    // Even rounds write 17 significant digits, enough to identify a double, and odd rounds write
    // exact hexadecimal, so both notations are covered. The reference is strtod on the text, not
    // the value it came from.
    std::snprintf(text, sizeof text, i % 2 == 0 ? "%.17g" : "%a", value);
    ASSERT_TRUE(SameDouble(text, ReadDecimal(text), CReference(text)));
  }
}

// Only the given bytes are read: a number may run up to the end of them.
TEST(ConverterReadDecimal, StopsAtTheEndOfTheGivenText) {
  const std::string text = "12345";
  // The bytes "345" still follow the view in memory, so a reader that ran past the given length
  // would return 12345 instead of 12.
  EXPECT_EQ(ReadDecimal(std::string_view(text).substr(0, 2)), 12.0);
  EXPECT_EQ(ReadDecimal(std::string_view(text).substr(0, 0)), 0.0);
}

std::string Written(double value) {
  char text[kFixedSixMaxChars];
  // The return value of WriteFixedSix bounds the string, so no NUL is needed and the array has
  // exactly the stated room.
  return std::string(text, WriteFixedSix(text, value));
}

std::string Printed(double value) {
  // One more character than in Written, for the NUL that snprintf adds. A longer text would be cut
  // off and then fail the comparison.
  char text[kFixedSixMaxChars + 1];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

TEST(ConverterWriteFixedSix, MatchesPrintfOnNotableValues) {
  // The two exact ties go opposite ways: 0.0078125 becomes 0.007812 because 2 is even, and
  // 0.0234375 becomes 0.023438 because 7 is odd. 5e-7 has no exact double, so it only looks like a
  // tie.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           1e-7,
                           -1e-7,
                           5e-7,
                           4.9999999e-7,
                           0.0000005,
                           1.0000005,
                           0.0078125,  // an exact tie: rounds to even
                           0.0234375,
                           2.5,
                           123456.7890125,
                           1e15,
                           1e16 + 1,
                           1e22,
                           1e300,
                           -1e300,
                           1.7976931348623157e308,
                           4.9406564584124654e-324,
                           INFINITY,
                           -INFINITY,
                           NAN,
                           -NAN,
                           180.0,
                           -180.0,
                           89.999999500001};
  for (const double value : values) {
    EXPECT_EQ(Written(value), Printed(value)) << Printed(value);
  }
}

TEST(ConverterWriteFixedSix, MatchesPrintfOnRandomValues) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 30000; ++i) {
    double value = 0;
    // Three kinds take turns: raw bit patterns, multiples of 1/2048, and scaled small integers. A
    // multiple n/2048 is an exact tie at six decimals when n leaves 16 on division by 32, as
    // 16/2048 = 0.0078125 does, so about one in 32 of them tests the tie rule.
    if (i % 3 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } else if (i % 3 == 1) {
      // Coordinates with halves and quarters of the last digit: ties.
      value = static_cast<double>(static_cast<std::int64_t>(random() % 720000000000) - 360000000000) / 2048.0;
    } else {
      // The exponent runs from -60 to 19, so values range from ones that print as 0.000000 up to
      // about 5.2e10.
      value = std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 80) - 60);
    }
    ASSERT_EQ(Written(value), Printed(value));
  }
}

std::string WrittenAsRead(const std::string& text) {
  char written[kFixedSixMaxChars];
  // Passes the whole DecimalValue, not just its double as Written does, so the writer can use the
  // short form's integer and millionths.
  return std::string(written, WriteFixedSix(written, linesetconv::ReadDecimalValue(text)));
}

// A number read from text and written again, through the short form where
// it applies, gives what printf gives for the double strtod reads.
TEST(ConverterWriteFixedSix, ReadThenWrittenMatchesPrintfOfStrtod) {
  const char* const texts[] = {"0",
                               "-0",
                               "+0",
                               "-0.000000",
                               "007.5",
                               ".5",
                               "-.5",
                               "5.",
                               "123456789.123456",
                               "999999999.999999",
                               "-999999999.999999",
                               "1234567890.5",
                               "0.0000005",
                               "0.1234567",
                               "1.5e3",
                               "0x1p-3",
                               "-inf",
                               "nan",
                               "  -12.25xyz",
                               "1.5.5",
                               "12\r\n",
                               "-",
                               "",
                               "e5"};
  for (const char* text : texts) {
    EXPECT_EQ(WrittenAsRead(text), Printed(CReference(text))) << text;
  }
  std::mt19937 random(3);
  for (int i = 0; i < 40000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    // Zero to ten integer digits, and below it -1 to 7 decimals, where -1 means no point at all
    // and 0 a bare point. With no digits the text can be "", "-" or "-.", which strtod reads as 0.
    const int integerDigits = static_cast<int>(random() % 11);
    for (int d = 0; d < integerDigits; ++d) {
      text += static_cast<char>('0' + random() % 10);
    }
    const int fractionDigits = static_cast<int>(random() % 9) - 1;
    if (fractionDigits >= 0) {
      text += '.';
    }
    for (int d = 0; d < fractionDigits; ++d) {
      text += static_cast<char>('0' + random() % 10);
    }
    ASSERT_EQ(WrittenAsRead(text), Printed(CReference(text))) << text;
    // Six written decimals can hide a difference in the low bits, so the double itself is compared
    // too.
    ASSERT_TRUE(SameDouble(text, linesetconv::ReadDecimalValue(text).value, CReference(text)));
  }
}

TEST(ConverterWriteFixedSix, LongestValueFitsTheStatedRoom) {
  // The longest text has a sign, 309 integer digits, the point and six decimals: 317 characters.
  // The two values below are the same count with 100 and 45 integer digits, 108 and 53 characters.
  EXPECT_LE(Written(-1.7976931348623157e308).size(), kFixedSixMaxChars);
  EXPECT_LE(Written(-9.999999999999999e99).size(), linesetconv::kFixedSixCharsBelow1e100);
  EXPECT_LE(Written(-9.999999999999999e44).size(), linesetconv::kFixedSixCharsBelow1e45);
}

}  // namespace

namespace {

// Where the number ends, as the C conversion's end pointer says: the
// converter judges what follows a number by it.
std::size_t CEnd(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  // When nothing converts, strtod sets end to the start of the text, so the result is 0 even if
  // blanks came first. For "1e+" it is 1, because an exponent without digits is not part of the
  // number.
  return static_cast<std::size_t>(end - text.c_str());
}

TEST(ConverterReadDecimal, EndsWhereTheCConversionEnds) {
  std::mt19937 random(31);
  const char* const pieces[] = {"0",   "1",    "5",   "00",  "123",   "999999999", ".", "e",   "E",
                                "+",   "-",    " ",   "x",   "0x",    "p",         "a", "inf", "infinity",
                                "nan", "nan(", "(1)", "e30", "e-320", ",5",        ";", "\t"};
  for (int i = 0; i < 40000; ++i) {
    const std::string text = TextOfPieces(random, pieces, 6);
    // Six pieces of at most nine characters make 54, so 99 can never be a right answer and shows
    // up if ReadDecimal leaves the count unset.
    std::size_t consumed = 99;
    ReadDecimal(text, consumed);
    ASSERT_EQ(consumed, CEnd(text)) << "\"" << text << "\"";
    linesetconv::ReadDecimalValue(text, consumed);
    ASSERT_EQ(consumed, CEnd(text)) << "\"" << text << "\"";
  }
}

// The quick path of the converter's loop gives the number that the general
// reader gives, short form included, or leaves the text to it.
TEST(ConverterReadShortDecimalAt, AgreesWithTheGeneralReader) {
  std::mt19937 random(32);
  const char* const pieces[] = {"0", "1", "7", "00", "123", "99999", ".", "-", "+", "e", "x", ";", "\n"};
  for (int i = 0; i < 40000; ++i) {
    const std::string text = TextOfPieces(random, pieces, 7);
    linesetconv::DecimalValue quick{};
    const char* end = linesetconv::ReadShortDecimalAt(text.data(), text.data() + text.size(), quick);
    // A null end means the quick path declined. A stop before 'e' or 'x' is skipped too, since the
    // general reader may go on there: in "1e7" it takes three characters, not one. The bound is
    // checked before the character is read.
    if (end == nullptr || (end < text.data() + text.size() && (*end == 'e' || *end == 'x'))) {
      continue;
    }
    std::size_t consumed = 0;
    const linesetconv::DecimalValue general = linesetconv::ReadDecimalValue(text, consumed);
    ASSERT_EQ(static_cast<std::size_t>(end - text.data()), consumed) << "\"" << text << "\"";
    ASSERT_TRUE(SameDouble(text, quick.value, general.value));
    // Whatever the quick path accepts must have a short form in the general reader as well. The
    // fields below are compared one by one because equal doubles alone would not show a wrong
    // integer or millionths.
    ASSERT_TRUE(general.shortForm) << "\"" << text << "\"";
    ASSERT_EQ(quick.integer, general.integer);
    ASSERT_EQ(quick.millionths, general.millionths);
    ASSERT_EQ(quick.negative, general.negative);
  }
}

}  // namespace
