// Option text of the hostile host's floating-point environment, and the
// registers it sets.
#include <gtest/gtest.h>

#include "hostile/fp_environment.h"

using namespace tolvern_host::hostile;

namespace {

struct WordCase {
  const char* text;
  std::uint32_t expected;
};

TEST(HostileFpSettings, X87WordsApplyInOrderToTheDefaultWord) {
  const WordCase cases[] = {
      {"p64", 0x037F},                     // the default
      {"p24", 0x007F},                     // single precision, as Direct3D-era programs set it
      {"p53", 0x027F},                     // double precision, Windows' default
      {"down", 0x077F},                    // rounding bits 10-11: 01
      {"up", 0x0B7F},                      // 10
      {"zero", 0x0F7F},                    // 11
      {"zero,nearest", 0x037F},            // a later word wins
      {"unmask-invalid", 0x037E},          // bit 0
      {"unmask-precision", 0x035F},        // bit 5
      {"unmask-all", 0x0340},              // bits 0-5
      {"p24,down,unmask-divide", 0x047B},  // several at once
      {"0x027F", 0x027F},                  // a whole word
      {"0x027f,unmask-overflow", 0x0277},  // a whole word, then changed
  };
  for (const WordCase& c : cases) {
    std::uint16_t control = 0;
    EXPECT_EQ(ParseX87Control(c.text, control), "") << c.text;
    EXPECT_EQ(control, c.expected) << c.text;
  }
}

TEST(HostileFpSettings, MxcsrWordsApplyInOrderToTheDefaultWord) {
  const WordCase cases[] = {
      {"nearest", 0x1F80},           // the default
      {"ftz", 0x9F80},               // bit 15
      {"daz", 0x1FC0},               // bit 6
      {"ftz,daz", 0x9FC0},           //
      {"down", 0x3F80},              // rounding bits 13-14: 01
      {"up", 0x5F80},                // 10
      {"zero", 0x7F80},              // 11
      {"unmask-invalid", 0x1F00},    // bit 7
      {"unmask-denormal", 0x1E80},   // bit 8
      {"unmask-divide", 0x1D80},     // bit 9
      {"unmask-overflow", 0x1B80},   // bit 10
      {"unmask-underflow", 0x1780},  // bit 11
      {"unmask-precision", 0x0F80},  // bit 12
      {"unmask-all", 0x0000},        // bits 7-12
      {"0x9FC0,up", 0xDFC0},         // a whole word, then changed
  };
  for (const WordCase& c : cases) {
    std::uint32_t mxcsr = 0;
    EXPECT_EQ(ParseMxcsr(c.text, mxcsr), "") << c.text;
    EXPECT_EQ(mxcsr, c.expected) << c.text;
  }
}

TEST(HostileFpSettings, BadWordsAreNamed) {
  std::uint16_t control = 0x1234;
  std::uint32_t mxcsr = 0x1234;
  EXPECT_EQ(ParseX87Control("p24,p32", control), "unknown word \"p32\"");
  EXPECT_EQ(ParseX87Control("ftz", control), "unknown word \"ftz\"");  // MXCSR only
  EXPECT_EQ(ParseX87Control("", control), "no setting given");
  EXPECT_EQ(ParseX87Control("p24,", control), "unknown word \"\"");
  EXPECT_EQ(ParseX87Control("0x10000", control), "unknown word \"0x10000\"");
  EXPECT_EQ(control, 0x1234);                                   // untouched on failure
  EXPECT_EQ(ParseMxcsr("p24", mxcsr), "unknown word \"p24\"");  // x87 only
  EXPECT_EQ(ParseMxcsr("0x1F81", mxcsr), "sets exception flags (bits 0-5), which are not a setting");
  EXPECT_EQ(mxcsr, 0x1234u);
}

TEST(HostileFpSettings, DescriptionsNameEverySetting) {
  EXPECT_EQ(DescribeX87Control(0x037F), "0x037F (64-bit precision, nearest)");
  EXPECT_EQ(DescribeX87Control(0x045B), "0x045B (24-bit precision, down, unmasked: divide precision)");
  EXPECT_EQ(DescribeMxcsr(0x1F80), "0x1F80 (nearest)");
  EXPECT_EQ(DescribeMxcsr(0xDFC0), "0xDFC0 (up, ftz, daz)");
  EXPECT_EQ(DescribeMxcsr(0x0F80), "0x0F80 (nearest, unmasked: precision)");
}

TEST(HostileFpSettings, AppliedEnvironmentIsWhatTheRegistersHold) {
  const FpEnvironment own = ReadFpEnvironment();
  ApplyFpEnvironment(FpEnvironment{0x0B7F, 0xDFC0});
  const FpEnvironment set = ReadFpEnvironment();
  ApplyFpEnvironment(own);
  EXPECT_EQ(set.x87Control, 0x0B7F);
  EXPECT_EQ(set.mxcsr, 0xDFC0u);
  EXPECT_EQ(ReadFpEnvironment().x87Control, own.x87Control);
}

}  // namespace
