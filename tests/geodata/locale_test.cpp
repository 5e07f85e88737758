// Reading and the trace line must not depend on the locale the host set.
#include <gtest/gtest.h>

#include <locale.h>
#include <bit>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "clip_trace_text.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata/trace/trace_writer.h"
#include "geodata_fixtures.h"

using tolvern_test::FormatClipTrace;

namespace {

// Loads one small line set and formats one trace line under the C locale, then repeats both under
// each named locale and expects identical results. Readings flattens a loaded layer into bit
// patterns and TraceText gives the formatted line, so both runs compare by plain equality. The
// locale is process-wide state, so each test sets its baseline first and restores it afterwards.
constexpr const char* kLineSet =
    "2 1 30\n"
    "1 -5.25 50.125 -4.875 50.375 2\n"
    "-5.25 50.125\n"
    "-4.875 50.375\n"
    "0 1e1 5.35e1 10.5 53.5 1\n"
    "10.0001 -53.5\n";

std::vector<std::uint64_t> Readings(const char* path) {
  LineLayer layer(path);
  std::vector<std::uint64_t> bits;
  for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
    const LineSegment& s = layer.segments[k];
    for (const double v : {s.minX, s.minY, s.maxX, s.maxY}) {
      // Bit patterns make the comparison exact: 0.0 and -0.0 would differ here, though they
      // compare equal as doubles.
      bits.push_back(std::bit_cast<std::uint64_t>(v));
    }
    for (std::uint32_t p = 0; p < s.pointCount; ++p) {
      bits.push_back(std::bit_cast<std::uint64_t>(s.points[p].x));
      bits.push_back(std::bit_cast<std::uint64_t>(s.points[p].y));
    }
  }
  return bits;
}

std::string TraceText() {
  char line[kClipTraceMaxChars];
  // The values strain rounding: 2.675 is stored just below itself and gives 2.67, 0.125 is an
  // exact tie that goes to the even 0.12, and -0.001 keeps its sign as -0.00.
  const std::size_t length = FormatClipTrace({-5.25, 2.675}, {1e22, -0.001}, 0.125, line);
  return std::string(line, length);
}

class UnderLocale : public testing::TestWithParam<const char*> {
 protected:
  // Runs after a skip or a failed assertion too, so no later test inherits the locale.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(UnderLocale, ReadsAndTracesAsInTheCLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  FixtureFile file(kLineSet);
  const std::vector<std::uint64_t> inC = Readings(file.path());
  ASSERT_EQ(inC.size(), 4u + 4u + 4u + 2u);  // two boxes, three points
  const std::string traceInC = TraceText();
  EXPECT_EQ(traceInC, "-5.25 10000000000000000000000.00 2.67 -0.00 m=0.12\n");

  if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
    GTEST_SKIP() << "locale " << GetParam() << " is not installed";
  }
  // C.UTF-8 keeps the decimal point, so the comma check applies only to the other locales.
  if (std::string(GetParam()).rfind("C.", 0) != 0) {
    // The C library itself now reads and writes with a decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  EXPECT_EQ(Readings(file.path()), inC);
  EXPECT_EQ(TraceText(), traceInC);
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale, testing::Values("de_DE.UTF-8", "C.UTF-8", "fr_FR.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           // GoogleTest allows only letters, digits and underscores here:
                           // de_DE.UTF-8 becomes de_DE_UTF_8.
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '.' || c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
