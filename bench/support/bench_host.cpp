#include "bench_host.h"

#include "link/host_abi.h"
#include "link/host_services.h"
#include "link/plugin_init.h"

namespace tolvern_bench {

tolvern_host::HostStandIn& BenchHost() {
  // Never destroyed: the plug-in's static objects may call it until exit.
  static tolvern_host::HostStandIn* host = [] {
    auto* made = new tolvern_host::HostStandIn();
    LinkHostServices(made->serviceTable(), 7);
    InitialisePlugin(made->pluginRecord(), made->pluginInfo(), 0, PluginCallbacks{});
    made->emptySlot(host_abi::ServiceSlot::DrawText);
    made->emptySlot(host_abi::ServiceSlot::DrawImage);
    made->emptySlot(host_abi::ServiceSlot::PresentCanvas);
    LinkHostServices(made->serviceTable(), 7);
    made->keepFrames(false);
    return made;
  }();
  return *host;
}

}  // namespace tolvern_bench
