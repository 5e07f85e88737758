/*
 * Checks how numbers in line-set text are read, from single fields up to whole lines, and how wide
 * integers are clamped to 32 bits. A table of hand-written lines drives one FieldCursor per case
 * and pins the odd rules, while two randomised tests compare the decimal readers with strtod bit
 * for bit. The random engines have fixed seeds, and both randomised tests set the C locale first
 * because strtod follows the locale's decimal point. The narrow converter-form reader must also
 * refuse whatever lies outside its form, so a regular expression decides independently which texts
 * it should take.
 */
#include "geodata/line_set/field_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "geodata/line_set/converter_form.h"

namespace {

// Selects whether a case is read with NextInteger or NextDecimal, and so which expected list is
// compared.
enum class Kind { kIntegers, kDecimals };

// One line and the values its fields should give. The length of the expected list sets how many
// fields are read, so trailing zeros in a list that is longer than the line check reads past its
// end. The list of the other kind is never looked at and stays empty.
struct FieldCase {
  const char* covers;
  std::string line;
  Kind kind;
  std::vector<std::int64_t> integers;  // expected, for kIntegers
  std::vector<double> decimals;        // expected, for kDecimals (compared bit for bit)
};

using std::string_literals::operator""s;

// For "12\t34 56" the first field runs up to the space, so it is "12\t34" and reads as 12; the
// next is 56, and the third lies past the end and reads 0. The NUL case needs its s suffix:
// without it the string would be built from a C string and stop at the 5, leaving no NUL to test.
const FieldCase kFieldCases[] = {
    {"spaces before the first field and several between fields", "   12   34 56", Kind::kIntegers, {12, 34, 56}, {}},
    {"a tab does not separate: the field reads as its first number", "12\t34 56", Kind::kIntegers, {12, 56, 0}, {}},
    {"a tab inside a decimal field", "1.5\t2.5 3.5", Kind::kDecimals, {}, {1.5, 3.5, 0.0}},
    {"a leading tab is white space inside the first field", "\t7 8", Kind::kIntegers, {7, 8}, {}},
    {"integer signs", "+5 -6 --7 - +", Kind::kIntegers, {5, -6, 0, 0, 0}, {}},
    {"digits then letters, letters alone, hexadecimal", "12abc abc 0x1F", Kind::kIntegers, {12, 0, 0}, {}},
    {"integer field with a decimal point stops at it", "3.9 -2.5", Kind::kIntegers, {3, -2}, {}},
    {"integers beyond 64 bits saturate",
     "99999999999999999999 -99999999999999999999",
     Kind::kIntegers,
     {INT64_MAX, INT64_MIN},
     {}},
    {"a count past 32 bits and a negative count", "4294967295 -1", Kind::kIntegers, {4294967295, -1}, {}},
    {"fields missing from the line read as 0", "7 8\n", Kind::kIntegers, {7, 8, 0}, {}},
    {"a line end alone is a field reading 0", "5 \n", Kind::kIntegers, {5, 0, 0}, {}},
    {"an empty line", "", Kind::kIntegers, {0, 0}, {}},
    {"a NUL byte ends the line", "5\0 6"s, Kind::kIntegers, {5, 0}, {}},
    {"decimals with letters after them and letters alone", "3.25xyz abc", Kind::kDecimals, {}, {3.25, 0.0}},
    {"the usual notation in its forms",
     "1e3 .5 5. -.25 1E-2 2e+1 1e -0",
     Kind::kDecimals,
     {},
     {1000.0, 0.5, 5.0, -0.25, 0.01, 20.0, 1.0, -0.0}},
    {"a point without digits, second signs", ". +.5 -+1 +-1 +", Kind::kDecimals, {}, {0.0, 0.5, 0.0, 0.0, 0.0}},
    {"infinities and NaNs are not in the usual notation",
     "inf nan -inf infinity NAN(1)",
     Kind::kDecimals,
     {},
     {0.0, 0.0, 0.0, 0.0, 0.0}},
    {"hexadecimal reads as its leading 0; out of range reads 0.0",
     "0x1p3 1e999 -1e999 1e-999",
     Kind::kDecimals,
     {},
     {0.0, 0.0, 0.0, 0.0}},
    {"CR LF stays with the last field and changes nothing", "-5.2 50.1\r\n", Kind::kDecimals, {}, {-5.2, 50.1}},
    {"a decimal comma is not a point", "1,5 2", Kind::kDecimals, {}, {1.0, 2.0}},
    {"correct rounding at the ends of the range",
     "0.1 2.675 1.7976931348623157e308 4e-320 2.2250738585072014e-308",
     Kind::kDecimals,
     {},
     {0.1, 2.675, DBL_MAX, 4e-320, DBL_MIN}},
    {"many digits",
     "3.14159265358979323846264338327950288 123456789012345678901234567890",
     Kind::kDecimals,
     {},
     {3.14159265358979323846, 1.2345678901234568e29}},
};

class FieldReading : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldReading, ReadsEachFieldAsTheRulesSay) {
  const FieldCase& c = GetParam();
  SCOPED_TRACE(c.covers);
  // The cursor is given the line as a pointer range, so a NUL inside it is within the range and
  // the reader itself has to stop there. Successive calls continue from where the last one ended,
  // so a field split wrongly also shifts the ones after it.
  FieldCursor fields(c.line.data(), c.line.data() + c.line.size());
  if (c.kind == Kind::kIntegers) {
    for (std::size_t k = 0; k < c.integers.size(); ++k) {
      EXPECT_EQ(fields.NextInteger(), c.integers[k]) << "field " << k;
    }
  } else {
    for (std::size_t k = 0; k < c.decimals.size(); ++k) {
      const double got = fields.NextDecimal();
      // Comparing bits tells -0.0 from 0.0, which == would call equal; the "-0" field depends on
      // it.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.decimals[k]))
          << "field " << k << ": got " << got << ", want " << c.decimals[k];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, FieldReading, testing::ValuesIn(kFieldCases),
                         [](const testing::TestParamInfo<FieldCase>& param) {
                           // GoogleTest allows no spaces or punctuation in these names, so the
                           // index is used and the description appears through SCOPED_TRACE
                           // instead.
                           return "Case" + std::to_string(param.index);
                         });

// Decimal texts in the forms files hold, against the C library's reading
// in the C locale: the same double, bit for bit.
TEST(DecimalFields, ReadAsStrtodReadsInTheCLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> degrees(-200.0, 200.0);
  std::uniform_int_distribution<int> exponent(-330, 310);
  std::uniform_int_distribution<int> digitCount(1, 25);
  char text[512];
  for (int n = 0; n < 200000; ++n) {
    // Odd rounds scale by a power of two from -82 to 77, giving magnitudes far from those of
    // degrees. As 2, 5 and 7 share no factor, each format below meets both kinds of value, also in
    // rounds whose text is not replaced.
    const double value = n % 2 == 0 ? degrees(random) : std::ldexp(degrees(random), exponent(random) / 4);
    switch (n % 7) {
      case 0:
        std::snprintf(text, sizeof text, "%f", value);
        break;
      case 1:
        std::snprintf(text, sizeof text, "%.17g", value);
        break;
      case 2:
        std::snprintf(text, sizeof text, "%.3f", value);
        break;
      case 3:
        std::snprintf(text, sizeof text, "%.10e", value);
        break;
      case 4:
        std::snprintf(text, sizeof text, "%g", value);
        break;
      case 5:
        std::snprintf(text, sizeof text, "%.0f", value);
        break;
      default:
        std::snprintf(text, sizeof text, "%.25f", value);
        break;
    }
    if (n % 5 == 0) {
      // Random digit strings with a point somewhere and an exponent.
      std::string digits;
      const int count = digitCount(random);
      for (int k = 0; k < count; ++k) {
        digits += static_cast<char>('0' + random() % 10);
      }
      // The position may be 0 or the full length, so forms such as ".5" and "5." come up too.
      digits.insert(static_cast<std::size_t>(random() % (digits.size() + 1)), ".");
      if (digits == ".") {
        digits = "0";
      }
      std::snprintf(text, sizeof text, "%s%se%d", random() % 2 != 0 ? "-" : "", digits.c_str(), exponent(random));
    }
    const std::size_t length = std::strlen(text);
    const double want = std::strtod(text, nullptr);
    // A zero from strtod is compared only if the text is made of the listed characters, as
    // "-0.000" is. A text such as "4.1e-329" also gives zero, but by underflow, and its other
    // digits have it skipped.
    if (!std::isfinite(want) || (want == 0.0 && std::strspn(text, "-0.e+") != length)) {
      continue;  // overflow and underflow read as 0.0 here, as the table above shows
    }
    const double got = ReadDecimalField(text, text + length);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << text;
  }
}

// The converter's form, read without a loop over its digits: it takes
// exactly an optional minus, one to three whole digits, the point and six
// decimals (whether a seventh follows is its callers' to see), and then
// gives strtod's value of them and their end; every other text it leaves,
// as an independent pattern tells them apart. Texts of every shape near the
// form's borders.
TEST(ConverterForm, TakesExactlyItsFormAndReadsItAsStrtod) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  // There is no anchor at the end, so a text with seven decimals still matches, up to its sixth.
  const std::regex form("^-?[0-9]{1,3}\\.[0-9]{6}");
  std::mt19937 random(71);
  // Includes '/' and ':', the neighbours of '0' and '9' in ASCII, which catch a digit test that is
  // off by one, and a byte with the high bit set. The % 13 below must match the number of entries.
  const char* const others[] = {".", "-", "+", "e", "x", " ", "\n", ";", "0", "9", "/", ":", "\x80"};
  int taken = 0;
  for (int n = 0; n < 300000; ++n) {
    std::string number;
    if (random() % 3 == 0) {
      number += "-";
    }
    // Zero to five whole digits and, below, zero to eight decimals fall on both sides of the
    // form's limits of one to three and exactly six.
    const int whole = static_cast<int>(random() % 6);
    for (int k = 0; k < whole; ++k) {
      number += static_cast<char>('0' + random() % 10);
    }
    if (random() % 8 != 0) {
      number += ".";
    }
    const int decimals = static_cast<int>(random() % 9);
    for (int k = 0; k < decimals; ++k) {
      number += static_cast<char>('0' + random() % 10);
    }
    if (random() % 10 == 0 && !number.empty()) {  // a stray character within
      number[random() % number.size()] = others[random() % 13][0];
    }
    std::string text = number + others[random() % 13];
    const std::size_t length = text.size();
    // ReadDecimal gets no end pointer, so the padding keeps kReach bytes after the text inside the
    // string. 'Z' is no digit, sign or point and cannot complete a form.
    text.resize(length + converter_form::kReach, 'Z');
    double value = -1.0;
    const char* const after = converter_form::ReadDecimal(text.data(), value);
    std::smatch match;
    const bool isForm = std::regex_search(text, match, form);
    ASSERT_EQ(after != nullptr, isForm) << "\"" << text.substr(0, length) << "\"";
    if (after != nullptr) {
      ++taken;
      const std::string read = match.str(0);
      // For "-12.3456789" the match is "-12.345678", so the returned pointer must be 10 characters
      // in, at the 9.
      ASSERT_EQ(after, text.data() + read.size()) << read;
      // strtod reads a copy of the match alone; on the full text it would take in a seventh
      // decimal as well.
      const double want = std::strtod(read.c_str(), nullptr);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(want)) << read;
    }
  }
  // Without this the test could pass on refusals alone.
  EXPECT_GT(taken, 5000);
}

// The values sit just past the borders, where a plain cast would wrap: -1 would become 4294967295,
// 4294967296 would become 0, and -2147483649 would become INT32_MAX.
TEST(CountClamping, NegativeCountsAreZeroAndLargeOnesStopAtTheMemberBound) {
  EXPECT_EQ(ClampToCount(-1), 0u);
  EXPECT_EQ(ClampToCount(INT64_MIN), 0u);
  EXPECT_EQ(ClampToCount(4294967295), 4294967295u);
  EXPECT_EQ(ClampToCount(4294967296), 4294967295u);
  EXPECT_EQ(ClampToCount(7), 7u);
  EXPECT_EQ(ClampToInt32(INT64_MAX), INT32_MAX);
  EXPECT_EQ(ClampToInt32(-2147483649), INT32_MIN);
  EXPECT_EQ(ClampToInt32(-30), -30);
}

}  // namespace
