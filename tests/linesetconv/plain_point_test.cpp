// The quick path of point lines against the general path it stands in for:
// every line it takes must give the text, the values and the line end that
// ReadPointLine and the general "%f" formatter give, and it must take the
// usual forms.
#include "plain_point.h"

#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_kind.h"
#include "point_line.h"

namespace {

using linesetconv::DecimalValue;

struct QuickResult {
  bool taken = false;
  std::string text;
  std::size_t lineLength = 0;
  DecimalValue x{};
  DecimalValue y{};
};

// Runs the quick path on `line` as the converter does: in a buffer whose
// text ends with a NUL, with room beyond it to read, and a piece limit at
// the line's end.
QuickResult Quick(const std::string& line) {
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  buffer.resize(buffer.size() + linesetconv::kPlainPointOverreadBytes, 'Z');
  std::vector<char> out(linesetconv::kPlainPointWriteBytes, '?');
  QuickResult result;
  char* textEnd = nullptr;
  const char* const end = linesetconv::ReadPlainPoint(buffer.data(), buffer.data() + line.size(), out.data(), textEnd,
                                                      result.x, result.y);
  if (end != nullptr) {
    result.taken = true;
    result.text.assign(out.data(), textEnd);
    result.lineLength = static_cast<std::size_t>(end - buffer.data());
  }
  return result;
}

std::string General(double value) {
  char text[linesetconv::kFixedSixMaxChars];
  return std::string(text, linesetconv::WriteFixedSix(text, value));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks a line the quick path took against the general path.
void ExpectAsTheGeneralPath(const std::string& line, const QuickResult& quick) {
  SCOPED_TRACE("\"" + line + "\"");
  ASSERT_EQ(linesetconv::ClassifyLine(line), linesetconv::LineKind::point);
  const linesetconv::PointLine reference = linesetconv::ReadPointLine(line);
  ASSERT_EQ(reference.fault, linesetconv::PointFault::none);
  EXPECT_EQ(quick.text, General(reference.x.value) + " " + General(reference.y.value) + "\n");
  EXPECT_TRUE(SameBits(quick.x.value, reference.x.value));
  EXPECT_TRUE(SameBits(quick.y.value, reference.y.value));
  EXPECT_EQ(quick.lineLength, line.size());
  // The short form, from which a header writes its extremes.
  char text[linesetconv::kFixedSixMaxChars];
  EXPECT_EQ(std::string(text, linesetconv::WriteFixedSix(text, quick.x)), General(reference.x.value));
  EXPECT_EQ(std::string(text, linesetconv::WriteFixedSix(text, quick.y)), General(reference.y.value));
}

TEST(ConverterPlainPoint, TakesTheUsualFormsAsTheGeneralPathReadsThem) {
  // clang-format off
  const char* const lines[] = {
      "1;2\n",                          // integers
      "-5.2;50.1\n",                    // the README's example
      "-179.99999;-89.5\r\n",           // CR LF
      "0;0\n", "-0;-0.0\n",             // zeros, negative zeros
      "5.;6.\n",                        // a point without decimals
      "123456789.123456;-987654321.654321\n",  // the longest numbers it takes
      "0.000001;-0.999999\n",           // six decimals
      "180;90\n", "-180.000000;-90.000000\n",
  };
  // clang-format on
  for (const char* line : lines) {
    const std::string text(line);
    const QuickResult quick = Quick(text);
    ASSERT_TRUE(quick.taken) << text;
    ExpectAsTheGeneralPath(text, quick);
  }
}

// Forms whose "%f" text is not their own digits, or whose line needs the
// general path's rules: all are declined (the general path then reads them).
TEST(ConverterPlainPoint, DeclinesWhatItCannotCopy) {
  // clang-format off
  const char* const lines[] = {
      "007;1\n",             // a leading zero is not written back
      "1;00.5\n",
      "+1;2\n", ".5;1\n",    // a sign the text loses, a missing "0"
      "1234567890;1\n",      // ten integer digits
      "1.0000005;2\n",       // seven decimals round
      "1e2;3\n", "1;2E1\n",  // exponents
      "0x10;1\n", "1;0X1p3\n",  // hexadecimal
      "1 ;2\n", "1; 2\n", "1;2 \n",  // blanks, which the general path allows
      "1,5;2\n", "1;2,5\n",  // decimal commas
      "1;2",                 // no line end
      "1;2\r", "1;2\rx\n",   // CR without LF
      "1;\n", ";1\n", "-;1\n", "1;-\n",  // missing numbers
      "1;2x\n",              // text after a number
      "7.5;8.25;more\n",     // a second ';', after which the general path ignores all
  };
  // clang-format on
  for (const char* line : lines) {
    EXPECT_FALSE(Quick(line).taken) << line;
  }
}

// The piece limit: a line end beyond it is not the line's.
TEST(ConverterPlainPoint, LineEndMustLieWithinTheLimit) {
  const std::string line = "1;2\n";
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  buffer.resize(buffer.size() + linesetconv::kPlainPointOverreadBytes);
  char out[linesetconv::kPlainPointWriteBytes];
  char* textEnd = nullptr;
  DecimalValue x{};
  DecimalValue y{};
  EXPECT_EQ(linesetconv::ReadPlainPoint(buffer.data(), buffer.data() + 3, out, textEnd, x, y), nullptr);
  EXPECT_EQ(linesetconv::ReadPlainPoint(buffer.data(), buffer.data() + 4, out, textEnd, x, y), buffer.data() + 4);
}

// Random lines of every shape near the quick path's borders: whatever it
// takes agrees with the general path, and it takes exactly the plain
// lines, as an independent pattern tells them.
TEST(ConverterPlainPoint, AgreesWithTheGeneralPathOnRandomLines) {
  const std::regex plainNumber("-?([1-9][0-9]{0,8}|0)(\\.[0-9]{0,6})?");
  const std::regex plainLine("([^;]*);([^;\r\n]*)\r?\n");
  std::mt19937 random(20240612);
  const auto digits = [&random](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char>('0' + random() % 10);
    }
    return text;
  };
  const auto number = [&](std::string& text) {
    const char* const signs[] = {"", "", "", "-", "+"};
    text += signs[random() % 5];
    text += digits(static_cast<int>(random() % 12));
    if (random() % 4 != 0) {
      text += ".";
      text += digits(static_cast<int>(random() % 9));
    }
    if (random() % 20 == 0) {
      text += random() % 2 == 0 ? "e" : "e-";
      text += digits(1 + static_cast<int>(random() % 3));
    }
  };
  const char* const lineEnds[] = {"\n", "\n", "\n", "\r\n", " \n", "", "\r"};
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    number(line);
    line += random() % 30 == 0 ? "," : ";";
    number(line);
    line += lineEnds[random() % 7];
    const QuickResult quick = Quick(line);
    std::smatch fields;
    const bool plain = std::regex_match(line, fields, plainLine) && std::regex_match(fields[1].str(), plainNumber) &&
                       std::regex_match(fields[2].str(), plainNumber);
    ASSERT_EQ(quick.taken, plain) << "\"" << line << "\"";
    if (quick.taken) {
      ++taken;
      ExpectAsTheGeneralPath(line, quick);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
  EXPECT_GT(taken, 10000);
}

}  // namespace
