// The plug-in's side: inside a guard (and while an object of static
// lifetime is built or destroyed) the plug-in computes in its own
// environment, and the host's comes back exactly, its flags included.
#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "hostile/fp_environment.h"
#include "link/fp_environment.h"

using namespace tolvern_host::hostile;

namespace {

#if defined(_WIN32)
constexpr std::uint16_t kPluginX87 = 0x027F;
#else
constexpr std::uint16_t kPluginX87 = 0x037F;
#endif
constexpr std::uint32_t kPluginMxcsr = 0x1F80;

std::uint16_t X87StatusFlags() {
  std::uint16_t status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  return status & 0x3F;
}

// A host environment that no plug-in could compute correctly in: single
// precision rounding up, MXCSR rounding down with flush-to-zero and the
// divide-by-zero flag already set by the host's own work.
constexpr FpEnvironment kHostile{0x0B7F & 0xFCFF, 0xBF80 | 0x0004};

TEST(PluginFpEnvironment, GuardSetsThePluginsEnvironmentAndGivesTheHostsBackWithItsFlags) {
  const FpEnvironment own = ReadFpEnvironment();
  FpEnvironment inside;
  std::uint32_t flagsInside = 0;
  ApplyFpEnvironment(kHostile);
  {
    FpEnvironmentGuard guard;
    inside = ReadFpEnvironment();
    volatile double third = 1.0;
    third = third / 3.0;  // inexact: sets the precision flag inside only
    flagsInside = _mm_getcsr() & 0x3F;
  }
  const FpEnvironment after = ReadFpEnvironment();
  ApplyFpEnvironment(own);
  EXPECT_EQ(inside.x87Control, kPluginX87);
  EXPECT_EQ(inside.mxcsr, kPluginMxcsr);  // the host's flag is not seen inside
  EXPECT_NE(flagsInside & 0x20u, 0u);
  EXPECT_EQ(after.x87Control, kHostile.x87Control);
  EXPECT_EQ(after.mxcsr, kHostile.mxcsr);  // exactly: the host's flag kept, the plug-in's dropped
}

TEST(PluginFpEnvironment, HostsPendingX87FlagsSurviveAndDoNotFireInside) {
  const FpEnvironment own = ReadFpEnvironment();
  // The host masked everything and has a pending invalid-operation flag.
  ApplyX87Control(0x037F);
  asm volatile("fldz\n\tfldz\n\tfdivrp\n\tfstp %%st(0)" : : : "memory");  // 0/0
  const std::uint16_t hostFlags = X87StatusFlags();
  std::uint16_t flagsInside = 0xFF;
  {
    FpEnvironmentGuard guard;
    flagsInside = X87StatusFlags();
  }
  const std::uint16_t flagsAfter = X87StatusFlags();
  ApplyFpEnvironment(own);
  EXPECT_NE(hostFlags & 0x01, 0);
  EXPECT_EQ(flagsInside, 0);
  EXPECT_EQ(flagsAfter, hostFlags);
}

FpEnvironment built;
FpEnvironment destroyed;
struct EnvironmentProbe {
  EnvironmentProbe() { built = ReadFpEnvironment(); }
  ~EnvironmentProbe() { destroyed = ReadFpEnvironment(); }
};

TEST(PluginFpEnvironment, ObjectsOfStaticLifetimeAreBuiltAndDestroyedInThePluginsEnvironment) {
  const FpEnvironment own = ReadFpEnvironment();
  FpEnvironment between;
  FpEnvironment afterwards;
  ApplyFpEnvironment(kHostile);
  {
    BuiltInPluginFpEnvironment<EnvironmentProbe> object;
    between = ReadFpEnvironment();
  }
  afterwards = ReadFpEnvironment();
  ApplyFpEnvironment(own);
  EXPECT_EQ(built.x87Control, kPluginX87);
  EXPECT_EQ(built.mxcsr & kMxcsrSettingBits, kPluginMxcsr);
  EXPECT_EQ(destroyed.x87Control, kPluginX87);
  EXPECT_EQ(destroyed.mxcsr & kMxcsrSettingBits, kPluginMxcsr);
  EXPECT_EQ(between.x87Control, kHostile.x87Control);
  EXPECT_EQ(between.mxcsr, kHostile.mxcsr);
  EXPECT_EQ(afterwards.x87Control, kHostile.x87Control);
  EXPECT_EQ(afterwards.mxcsr, kHostile.mxcsr);
}

}  // namespace
