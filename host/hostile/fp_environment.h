// The floating-point environment a host runs in, as the processor holds it:
// the x87 control word and SSE's MXCSR. A hostile host sets both to what a
// 32-bit Windows program may leave there (single precision, unmasked
// exceptions, flush-to-zero, another rounding mode) before it calls the
// plug-in, and checks afterwards that the plug-in gave them back unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace tolvern_host::hostile {

struct FpEnvironment {
  std::uint16_t x87Control = 0;
  std::uint32_t mxcsr = 0;
};

// What a freshly started program has: 64-bit x87 precision on Linux (53 on
// Windows), round to nearest, every exception masked, no flush-to-zero.
constexpr std::uint16_t kX87ControlDefault = 0x037F;
constexpr std::uint32_t kMxcsrDefault = 0x1F80;

// MXCSR bits 0-5 are sticky exception flags: they record what happened,
// and any arithmetic sets them. The rest is the setting a host chooses.
constexpr std::uint32_t kMxcsrSettingBits = 0xFFC0;

FpEnvironment ReadFpEnvironment();
// Clears the pending x87 exceptions first, so that unmasking one cannot
// fire it at the next x87 instruction.
void ApplyX87Control(std::uint16_t control);
void ApplyMxcsr(std::uint32_t mxcsr);
void ApplyFpEnvironment(const FpEnvironment& environment);

// Option text: words separated by commas, applied in order to the default
// word (or to a whole word given in hex, e.g. "0x027F").
//   x87:   p24 p53 p64, nearest down up zero, unmask-invalid unmask-denormal
//          unmask-divide unmask-overflow unmask-underflow unmask-precision
//          unmask-all
//   MXCSR: ftz daz, nearest down up zero, and the same unmask-* words.
// Each returns an empty string, or a message naming the bad word.
std::string ParseX87Control(const std::string& text, std::uint16_t& control);
std::string ParseMxcsr(const std::string& text, std::uint32_t& mxcsr);

// "0x007F (24-bit precision, nearest, unmasked: precision)"
std::string DescribeX87Control(std::uint16_t control);
std::string DescribeMxcsr(std::uint32_t mxcsr);

}  // namespace tolvern_host::hostile
