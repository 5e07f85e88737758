// The hostile host around calls: the environment the callee sees, the
// check on return (which must catch a callee that changes it), the stand-in's
// own environment afterwards, the options, and the watchdog.
#include <xmmintrin.h>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "hostile/hostile_host.h"

using namespace tolvern_host::hostile;

namespace {

// Holds what the last RecordEnvironment call found. A test reads it after CallPlugin has returned,
// and every further call overwrites it.
FpEnvironment seen;

// Callees that the host may call with a misaligned stack align their own,
// as the plug-in's functions do (the sanitizer's frames rely on it).
#define ALIGNS_OWN_STACK __attribute__((force_align_arg_pointer))

// Doubling the value lets one call show that the argument came in and the result went back, while
// the registers are noted on the side.
ALIGNS_OWN_STACK std::int32_t RecordEnvironment(std::int32_t value) {
  seen = ReadFpEnvironment();
  return value * 2;
}
std::int32_t SetMxcsrToNearest() {
  _mm_setcsr(kMxcsrDefault);
  return 0;
}
// Writing through the pointer shows that a pointer argument arrived, besides leaving the x87 word
// changed.
ALIGNS_OWN_STACK void SetX87ToDefault(std::uint32_t* word) {
  ApplyX87Control(kX87ControlDefault);
  *word = 1;
}
// Changes both registers but puts them back before returning. The check looks at the state on
// return, so this callee must not be reported.
std::int32_t SaveAndRestore() {
  const FpEnvironment host = ReadFpEnvironment();
  ApplyFpEnvironment(FpEnvironment{kX87ControlDefault, kMxcsrDefault});
  ApplyFpEnvironment(host);
  return 0;
}
// Raises only sticky flags, which are not a setting.
std::int32_t RaiseInexact() {
  // The volatile keeps the division from being folded at compile time. 1/3 has no exact binary
  // form, so running it sets the inexact flag.
  volatile double third = 1.0;
  third = third / 3.0;
  return third > 0.0 ? 1 : 0;
}

// As the plug-in does: its own environment inside, and a service that
// calls a callback back while that environment is set.
std::int32_t NestedLikeThePlugin() {
  // The host's environment has to be read before the plug-in's is set, or there would be nothing
  // to give back before returning.
  const FpEnvironment host = ReadFpEnvironment();
  ApplyFpEnvironment(FpEnvironment{0x027F, 0x1F80});
  const std::int32_t inner = CallPlugin("inner", RecordEnvironment, 4);
  ApplyFpEnvironment(host);
  return inner;
}

// Sets the two registers only; the misalignment, watchdog and the rest keep their defaults.
HostileSettings Hostile(std::uint16_t x87, std::uint32_t mxcsr) {
  HostileSettings settings;
  settings.x87Control = x87;
  settings.mxcsr = mxcsr;
  return settings;
}

TEST(HostileHost, CalleeRunsInTheHostsEnvironmentAndTheStandInsComesBack) {
  const FpEnvironment own = ReadFpEnvironment();
  {
    // The inner scope ends the host's life before the registers are read again below, so those
    // reads show what its destruction left behind.
    HostileHost host(Hostile(0x007F, 0xBF80));  // single precision; MXCSR down, flush-to-zero
    EXPECT_EQ(CallPlugin("record", RecordEnvironment, 21), 42);
    EXPECT_TRUE(host.violations().empty());
  }
  EXPECT_EQ(seen.x87Control, 0x007F);
  // The mask drops the sticky exception flags, which ordinary arithmetic may set at any time.
  EXPECT_EQ(seen.mxcsr & kMxcsrSettingBits, 0xBF80u);
  EXPECT_EQ(ReadFpEnvironment().x87Control, own.x87Control);
  EXPECT_EQ(ReadFpEnvironment().mxcsr & kMxcsrSettingBits, own.mxcsr & kMxcsrSettingBits);
}

TEST(HostileHost, WithoutAHostileHostCallsArePlain) {
  // A host still active from elsewhere would make the call below hostile, so the test stops here
  // if there is one.
  ASSERT_EQ(HostileHost::Active(), nullptr);
  const FpEnvironment own = ReadFpEnvironment();
  EXPECT_EQ(CallPlugin("record", RecordEnvironment, 5), 10);
  EXPECT_EQ(seen.x87Control, own.x87Control);
}

TEST(HostileHost, ACalleeThatChangesTheEnvironmentIsReportedByName) {
  HostileHost host(Hostile(0x007F, 0x3F80));
  std::uint32_t word = 0;
  CallPlugin("MapDrawFrame", SetMxcsrToNearest);
  CallPlugin("MapWindowDataRelease", SetX87ToDefault, &word);
  CallPlugin("DLLKill", SaveAndRestore);
  CallPlugin("MapKeyPress", RaiseInexact);
  // Checks work that is not a call of a plug-in function. 0x9F80 is the default 0x1F80 plus bit
  // 15, so flush-to-zero is on and rounding is nearest.
  host.InHostEnvironment("library load", [] { _mm_setcsr(0x9F80); });
  EXPECT_EQ(word, 1u);
  // Five changes are tried but three are reported: SaveAndRestore and RaiseInexact add none. The
  // assertion also guards the indexing below.
  ASSERT_EQ(host.violations().size(), 3u);
  EXPECT_EQ(host.violations()[0],
            "MapDrawFrame returned with MXCSR 0x1F80 (nearest); the host called it with 0x3F80 (down)");
  // Only the x87 word is named, so the MXCSR that the call before left at 0x1F80 did not carry
  // over into this one.
  EXPECT_EQ(host.violations()[1],
            "MapWindowDataRelease returned with x87 control word 0x037F (64-bit precision, nearest); the host "
            "called it with 0x007F (24-bit precision, nearest)");
  // rfind from position 0 is a test for the start of the text.
  EXPECT_EQ(host.violations()[2].rfind("library load returned with MXCSR 0x9F80", 0), 0u) << host.violations()[2];
}

TEST(HostileHost, NestedCallsAreEachCheckedAgainstTheEnvironmentTheyWereMadeIn) {
  HostileSettings settings;
  settings.mxcsr = 0x3F80;  // the x87 word is left as the stand-in has it
  HostileHost host(settings);
  const std::uint16_t own = ReadFpEnvironment().x87Control;
  ASSERT_NE(own, 0x027F);
  EXPECT_EQ(CallPlugin("outer", NestedLikeThePlugin), 8);
  EXPECT_EQ(seen.x87Control, 0x027F);                  // the inner call ran in what the outer one left
  EXPECT_EQ(seen.mxcsr & kMxcsrSettingBits, 0x3F80u);  // with the host's MXCSR set again
  // The message is only built when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(host.violations().empty()) << host.violations().front();
}

TEST(HostileHost, MisalignedCallsReachTheCalleeWithTheirArguments) {
  // 0 is the aligned control case; the others are the remaining word offsets within 16 bytes.
  for (std::uint32_t misalign : {0u, 4u, 8u, 12u}) {
    HostileSettings settings;
    settings.misalignBytes = misalign;
    HostileHost host(settings);
    EXPECT_EQ(CallPlugin("record", RecordEnvironment, -7), -14);
    std::uint32_t word = 0;
    CallPlugin("release", SetX87ToDefault, &word);
    EXPECT_EQ(word, 1u);
  }
}

TEST(HostileHost, OptionsAreParsedAndBadValuesNamed) {
  HostileSettings settings;
  std::string error;
  EXPECT_TRUE(ParseHostileOption("--x87", "p24,unmask-all", settings, error));
  EXPECT_EQ(error, "");
  // p24 clears bits 8-9 of 0x037F, giving 0x007F, and unmask-all clears bits 0-5, leaving 0x0040.
  EXPECT_EQ(settings.x87Control, std::uint16_t{0x0040});
  EXPECT_TRUE(ParseHostileOption("--mxcsr", "ftz,daz,zero", settings, error));
  // 0x1F80 with bit 15 (ftz) and bit 6 (daz) is 0x9FC0; both rounding bits, 0x6000, make it
  // 0xFFC0.
  EXPECT_EQ(settings.mxcsr, 0xFFC0u);
  EXPECT_TRUE(ParseHostileOption("--misalign", "12", settings, error));
  EXPECT_EQ(settings.misalignBytes, 12u);
  EXPECT_TRUE(ParseHostileOption("--stdout", "full-pipe", settings, error));
  EXPECT_EQ(settings.standardOutput, StandardOutputMode::FullPipe);
  EXPECT_TRUE(ParseHostileOption("--call-timeout", "2.5", settings, error));
  EXPECT_EQ(settings.callTimeoutSeconds, 2.5);
  EXPECT_TRUE(ParseHostileOption("--small-stack", "64", settings, error));
  EXPECT_EQ(settings.smallStackKib, 64u);
  EXPECT_TRUE(settings.any());

  const struct {
    const char* option;
    const char* value;
    const char* error;
  } bad[] = {
      {"--x87", "p32", "bad value for --x87: \"p32\" (unknown word \"p32\")"},
      {"--mxcsr", "", "bad value for --mxcsr: \"\" (no setting given)"},
      {"--misalign", "2", "bad value for --misalign: \"2\" (0, 4, 8 or 12 bytes)"},
      {"--misalign", "16", "bad value for --misalign: \"16\" (0, 4, 8 or 12 bytes)"},
      {"--stdout", "open", "bad value for --stdout: \"open\" (closed or full-pipe)"},
      {"--call-timeout", "0", "bad value for --call-timeout: \"0\" (seconds, above 0)"},
      {"--call-timeout", "1s", "bad value for --call-timeout: \"1s\" (seconds, above 0)"},
      {"--small-stack", "8", "bad value for --small-stack: \"8\" (KiB, a multiple of 4 from 16 to 65536)"},
      {"--small-stack", "66", "bad value for --small-stack: \"66\" (KiB, a multiple of 4 from 16 to 65536)"},
      {"--small-stack", "64k", "bad value for --small-stack: \"64k\" (KiB, a multiple of 4 from 16 to 65536)"},
  };
  for (const auto& c : bad) {
    HostileSettings untouched;
    // The result says whether the option is a hostile one, not whether its value is good. A bad
    // value still returns true and is told by the error text.
    EXPECT_TRUE(ParseHostileOption(c.option, c.value, untouched, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(untouched.any()) << c.option;
  }
  // An option of another kind returns false.
  EXPECT_FALSE(ParseHostileOption("--frames", "3", settings, error));
  EXPECT_FALSE(HostileSettings{}.any());
}

// Writes `bytes` of its own frame, so that the deepest stack byte written
// lies at least that far below where it was called.
[[gnu::noinline]] void UseStack(std::size_t bytes) {
  // Index 0 is the array's lowest address and the stack grows down, so even a short write touches
  // the deep end of the 24 KiB frame. The volatile keeps the stores from being dropped.
  volatile char frame[24 << 10];
  for (std::size_t i = 0; i < bytes && i < sizeof frame; ++i) {
    frame[i] = static_cast<char>(i);
  }
}

TEST(SmallStack, RunsTheCallOnItsStackAndMeasuresWhatItUsed) {
  // The lambda below captures nothing, so the size goes in and the mark comes out through this
  // context pointer.
  struct Job {
    std::size_t bytes;
    bool ran = false;
  };
  for (const std::size_t bytes : {std::size_t{1} << 10, std::size_t{20} << 10}) {
    Job job{bytes};
    const std::size_t used = RunOnSmallStack(
        std::size_t{64} << 10,
        [](void* context) {
          Job& j = *static_cast<Job*>(context);
          UseStack(j.bytes);
          j.ran = true;
        },
        &job);
    EXPECT_TRUE(job.ran);
    EXPECT_GE(used, bytes) << "the call's frame lies on the small stack";
    // Reaching the full 64 KiB would mean the call had used the stack up.
    EXPECT_LT(used, std::size_t{64} << 10);
  }
}

// 300 ms is six times the 0.05 s limit of the death test and well within the 5 s limit of the test
// after it.
std::int32_t Sleep300ms() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 1;
}

TEST(HostileHostDeathTest, ACallThatDoesNotReturnInTimeEndsTheProcessNamingIt) {
  // In this style the child starts the test program afresh instead of going on from a fork, which
  // is the sound choice where threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HostileSettings settings;
        settings.callTimeoutSeconds = 0.05;
        HostileHost host(settings);
        CallPlugin("MapDrawFrame", Sleep300ms);
      },
      testing::ExitedWithCode(kExitCallBlocked), "tolvern-host: MapDrawFrame has not returned after 0 s");
}

TEST(HostileHost, ACallThatReturnsInTimeIsLeftAlone) {
  HostileSettings settings;
  settings.callTimeoutSeconds = 5.0;
  HostileHost host(settings);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CallPlugin("MapDrawFrame", Sleep300ms), 1);
  }
}

}  // namespace
