#include "link/fp_environment.h"

#include <xmmintrin.h>

namespace {

// Round to nearest, all six exceptions masked, no flush-to-zero or
// denormals-are-zero, flags clear.
constexpr std::uint32_t kPluginMxcsr = 0x1F80;
// Round to nearest, all exceptions masked; the precision a new process of
// the platform starts with (53 bits on Windows, 64 on Linux), the one the
// plug-in's results are checked in.
#if defined(_WIN32)
constexpr std::uint16_t kPluginX87Control = 0x027F;
#else
constexpr std::uint16_t kPluginX87Control = 0x037F;
#endif

}  // namespace

void FpEnvironmentSwitch::Enter() {
  // fnstenv also masks every x87 exception; fnclex then drops the host's
  // pending flags from the live status word (the saved image keeps them).
  asm volatile("fnstenv %0" : "=m"(hostX87_) : : "memory");
  hostMxcsr_ = _mm_getcsr();
  _mm_setcsr(kPluginMxcsr);
  const std::uint16_t control = kPluginX87Control;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
}

void FpEnvironmentSwitch::Leave() {
  // SSE exceptions fire only on the instruction that raises them, so the
  // host's MXCSR can be loaded with its flags; fldenv brings back the x87
  // control and status words as they were, without the plug-in's flags.
  _mm_setcsr(hostMxcsr_);
  asm volatile("fldenv %0" : : "m"(hostX87_) : "memory");
}
