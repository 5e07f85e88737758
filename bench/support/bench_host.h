// The host stand-in as the frame benchmarks use it: its service table
// linked into the plug-in's code in this process, without the services that
// are the host's own work (text, overlay, present), and the route the demo
// flies.
#pragma once

#include "host_stand_in.h"

namespace tolvern_bench {

// Off Brest, Ushant, the Scilly Isles, Land's End and the Lizard, the north
// Cornish coast, the Bristol Channel, the Severn (LAT,LON;...).
inline constexpr const char* kDemoRoute = "48.40,-4.80;49.95,-6.30;50.05,-5.20;50.60,-4.70;51.30,-3.60;51.70,-2.60";

// One stand-in for the whole program, made on first use: the plug-in's
// service table linked to it, DLLInit's work done, and the text, image and
// present slots emptied so that a frame times the plug-in alone.
tolvern_host::HostStandIn& BenchHost();

}  // namespace tolvern_bench
