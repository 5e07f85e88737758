// A plug-in that leaves the host's floating-point environment changed: at
// load (flush-to-zero), in DLLInit (MXCSR back to round to nearest) and in
// DLLKill (the x87 at full precision). The runner must report each by name.
#include <xmmintrin.h>
#include <cstdint>

#include "link/host_abi.h"

namespace {

struct ChangesMxcsrAtLoad {
  ChangesMxcsrAtLoad() { _mm_setcsr(_mm_getcsr() | 0x8000u); }
};
ChangesMxcsrAtLoad changesMxcsrAtLoad;

}  // namespace

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetSDKVersion() { return host_abi::kSdkVersion; }
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLInitPrivate(const void*, std::int32_t referenceNumber) {
  return referenceNumber;
}
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetReferenceNumber() { return 0; }
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLInit(void*, void*, std::uint32_t) {
  _mm_setcsr(0x1F80);
  return 1;
}
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLKill() {
  const std::uint16_t control = 0x037F;
  asm volatile("fldcw %0" : : "m"(control));
  return 0;
}
