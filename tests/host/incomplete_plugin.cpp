// A plug-in library that lacks DLLInit: the loader must refuse it by name.
#include "link/host_abi.h"

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetSDKVersion() { return host_abi::kSdkVersion; }
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLInitPrivate(const void*, std::int32_t referenceNumber) {
  return referenceNumber;
}
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetReferenceNumber() { return 0; }
TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLKill() { return 0; }
