#include "bench_host.h"

#include "link/host_abi.h"
#include "link/host_services.h"
#include "link/plugin_init.h"

namespace tolvern_bench {

tolvern_host::HostStandIn& BenchHost() {
  // Never destroyed: the plug-in's static objects may call it until exit.
  static tolvern_host::HostStandIn* host = [] {
    auto* made = new tolvern_host::HostStandIn();
    LinkHostServices(made->table().data(), 7);
    InitialisePlugin(made->records().record(), made->records().info(), 0, PluginCallbacks{});
    made->table().Empty(host_abi::ServiceSlot::DrawText);
    made->table().Empty(host_abi::ServiceSlot::DrawImage);
    made->table().Empty(host_abi::ServiceSlot::PresentCanvas);
    // InitialisePlugin ran with the full table linked; the slots are emptied only after it, and
    // the table is then linked again.
    LinkHostServices(made->table().data(), 7);
    made->presented().SetKeeping(false);
    return made;
  }();
  return *host;
}

}  // namespace tolvern_bench
