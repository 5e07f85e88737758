// The five entry points the host looks up by name. Each runs in the
// plug-in's floating-point environment (fp_environment.h) and is a last
// guard against exceptions: nothing below is meant to throw (allocations
// are nothrow), but none may ever unwind into the host.
#include <cstdint>

#include "display/map_callbacks.h"
#include "link/fp_environment.h"
#include "link/host_abi.h"
#include "link/host_services.h"
#include "link/plugin_init.h"

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetSDKVersion() {
  FpEnvironmentGuard environment;
  return host_abi::kSdkVersion;
}

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLInitPrivate(const void* serviceTable, std::int32_t referenceNumber) {
  FpEnvironmentGuard environment;
  try {
    LinkHostServices(serviceTable, referenceNumber);
  } catch (...) {
  }
  return referenceNumber;
}

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLGetReferenceNumber() {
  FpEnvironmentGuard environment;
  return HostReferenceNumber();
}

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLInit(void* pluginRecord, void* pluginInfo, std::uint32_t value) {
  static constexpr PluginCallbacks callbacks{MapWindowDataRelease, MapWindowDataCreate, MapDrawFrame,
                                             MapMouseClick,        MapNullCallback,     MapKeyPress};
  FpEnvironmentGuard environment;
  try {
    return InitialisePlugin(pluginRecord, pluginInfo, value, callbacks);
  } catch (...) {
    return 1;
  }
}

TOLVERN_EXPORT std::int32_t TOLVERN_CALL DLLKill() {
  FpEnvironmentGuard environment;
  try {
    return ShutDownPlugin();
  } catch (...) {
    return 0;
  }
}
