/*
 * Turns command-line options into settings, then swaps the processor's floating-point environment
 * around calls into the plug-in. One live host at a time registers itself, so code without a
 * reference to it can find it through Active. Enter saves the caller's environment and installs
 * the configured one; Leave takes that saved pair back, records what the plug-in changed and
 * restores the caller's state. The two must be paired on the same thread, because these registers
 * belong to a thread.
 */
#include "hostile/hostile_host.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tolvern_host::hostile {

namespace {

// Not owned: the constructor sets it and the destructor clears it, so it is null whenever no host
// is alive.
HostileHost* active = nullptr;

}  // namespace

// Returns false only for an option it doesn't know. A known option with a bad value still returns
// true and fills `error`, so a caller has to check both.
bool ParseHostileOption(const std::string& option, const std::string& value, HostileSettings& settings,
                        std::string& error) {
  error.clear();
  auto bad = [&](const std::string& why) { error = "bad value for " + option + ": \"" + value + "\" (" + why + ")"; };
  if (option == "--x87") {
    // Parsed into a local, so a bad word leaves the setting as it was.
    std::uint16_t control = 0;
    std::string why = ParseX87Control(value, control);
    if (why.empty())
      settings.x87Control = control;
    else
      bad(why);
  } else if (option == "--mxcsr") {
    std::uint32_t mxcsr = 0;
    std::string why = ParseMxcsr(value, mxcsr);
    if (why.empty())
      settings.mxcsr = mxcsr;
    else
      bad(why);
  } else if (option == "--misalign") {
    // Matching the exact text keeps std::stoul from ever throwing and turns away forms such as
    // "04" or "+4".
    if (value == "0" || value == "4" || value == "8" || value == "12") {
      settings.misalignBytes = static_cast<std::uint32_t>(std::stoul(value));
    } else {
      bad("0, 4, 8 or 12 bytes");
    }
  } else if (option == "--stdout") {
    if (!ParseStandardOutputMode(value, settings.standardOutput)) bad("closed or full-pipe");
  } else if (option == "--small-stack") {
    unsigned kib = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), kib);
    // The pointer check rejects trailing text: "64k" parses as 64 but stops at the k. An empty
    // value or one too big for unsigned sets `ec`. 20 passes, 18 fails the multiple of 4.
    if (ec != std::errc{} || ptr != value.data() + value.size() || kib < 16 || kib > 65536 || kib % 4 != 0) {
      bad("KiB, a multiple of 4 from 16 to 65536");
    } else {
      settings.smallStackKib = kib;
    }
  } else if (option == "--call-timeout") {
    double seconds = 0.0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // from_chars accepts "inf" and "nan" for a double, and a NaN would slip past `seconds <= 0.0`,
    // hence the isfinite test.
    if (ec != std::errc{} || ptr != value.data() + value.size() || !std::isfinite(seconds) || seconds <= 0.0) {
      bad("seconds, above 0");
    } else {
      settings.callTimeoutSeconds = seconds;
    }
  } else {
    return false;
  }
  return true;
}

const char* HostileUsageText() {
  return "A hostile host, as 32-bit Windows programs can be (each call into the plug-in,\n"
         "and its load and unload, is made in this environment and must return it unchanged):\n"
         "  --x87 WORDS           x87 control word: p24|p53|p64, nearest|down|up|zero,\n"
         "                        unmask-invalid|-denormal|-divide|-overflow|-underflow|\n"
         "                        -precision|-all, or a whole word in hex; comma-separated\n"
         "  --mxcsr WORDS         MXCSR: ftz, daz, nearest|down|up|zero, the unmask-* words,\n"
         "                        or a whole word in hex\n"
         "  --misalign N          call entry points and callbacks with the stack N bytes\n"
         "                        (0, 4, 8, 12) below a 16-byte boundary\n"
         "  --stdout MODE         closed: writes to standard output fail; full-pipe: a pipe\n"
         "                        that is full and never read (for the rest of the process;\n"
         "                        not with --trace)\n"
         "  --call-timeout S      end with status 4 when a call has not returned after S seconds\n"
         "                        (default 10 with --stdout full-pipe)\n"
         "  --small-stack KIB     make every call, and the load and unload, on a thread of its\n"
         "                        own with a stack of KIB KiB (16 to 65536, a multiple of 4);\n"
         "                        the run's end names the deepest call and the bytes it used\n";
}

HostileHost::HostileHost(const HostileSettings& settings) : settings_(settings) {
  if (active != nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: a second hostile host\n");
    std::abort();
  }
  active = this;
  // With a timeout of zero, `watchdog_` stays empty.
  if (settings_.callTimeoutSeconds > 0.0) {
    watchdog_ = std::make_unique<CallWatchdog>(settings_.callTimeoutSeconds);
  }
}

HostileHost::~HostileHost() { active = nullptr; }

HostileHost* HostileHost::Active() { return active; }

HostileHost::Entered HostileHost::Enter() {
  // Both halves start as the current environment, so a register with no setting is expected back
  // just as the caller had it, and Leave can compare both registers without looking at the
  // settings.
  Entered entered{ReadFpEnvironment(), ReadFpEnvironment()};
  if (settings_.x87Control) {
    entered.host.x87Control = *settings_.x87Control;
    ApplyX87Control(entered.host.x87Control);
  }
  if (settings_.mxcsr) {
    entered.host.mxcsr = *settings_.mxcsr;
    ApplyMxcsr(entered.host.mxcsr);
  }
  return entered;
}

void HostileHost::Leave(const char* name, const Entered& entered) {
  const FpEnvironment& expected = entered.host;
  const FpEnvironment found = ReadFpEnvironment();
  if (found.x87Control != expected.x87Control) {
    violations_.push_back(std::string(name) + " returned with x87 control word " +
                          DescribeX87Control(found.x87Control) + "; the host called it with " +
                          DescribeX87Control(expected.x87Control));
  }
  // Sticky flags are masked out: 0x1F80 coming back as 0x1FA0 is no violation, since only bit 5
  // differs, but 0x9F80 is one, since bit 15 is a setting.
  if ((found.mxcsr & kMxcsrSettingBits) != (expected.mxcsr & kMxcsrSettingBits)) {
    violations_.push_back(std::string(name) + " returned with MXCSR " + DescribeMxcsr(found.mxcsr) +
                          "; the host called it with " + DescribeMxcsr(expected.mxcsr));
  }
  // Done whether or not a violation was found, so one call's changes don't carry over into the
  // host's own code.
  ApplyFpEnvironment(entered.own);
}

}  // namespace tolvern_host::hostile
