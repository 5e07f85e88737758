// Truncation toward zero with a defined result for every double.
#include "display/truncate.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Doubles up to 1073741824 either way must lose only their fraction, and those beyond must stop at
// kTruncationLimit with their own sign. The negative cases tell this from rounding down, which
// would turn -1.5 into -2.
TEST(TruncateTowardZero, CutsTowardZeroWithinTheRange) {
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.9, 0},
      {-0.5, 0},
      {-0.9999, 0},
      {-1.5, -1},
      {1.5, 1},
      {30.9, 30},
      {-30.9, -30},
      {1073741824.0, 1073741824},
      {-1073741824.0, -1073741824},
      {1073741823.9, 1073741823},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncateTowardZero(c.value), c.expected) << c.value;
  }
}

TEST(TruncateTowardZero, SaturatesBeyondTheRangeAndForNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(TruncateTowardZero(1073741825.0), kTruncationLimit);
  EXPECT_EQ(TruncateTowardZero(3e9), kTruncationLimit);
  // From 3e9 on the values no longer fit 32 bits, where a plain C++ conversion is undefined.
  EXPECT_EQ(TruncateTowardZero(1e300), kTruncationLimit);
  EXPECT_EQ(TruncateTowardZero(inf), kTruncationLimit);
  EXPECT_EQ(TruncateTowardZero(-3e9), -kTruncationLimit);
  EXPECT_EQ(TruncateTowardZero(-inf), -kTruncationLimit);
  // NaN fails every ordered comparison, so its result, the positive limit, has to be fixed by
  // choice.
  EXPECT_EQ(TruncateTowardZero(std::numeric_limits<double>::quiet_NaN()), kTruncationLimit);
  // Room left for pixel arithmetic on the result.
  EXPECT_GT(std::numeric_limits<std::int32_t>::max() - kTruncationLimit, 1000);
}

}  // namespace
