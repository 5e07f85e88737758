// The text of scripts/lib/rebuild-cost.txt as it was at build time
// (generated into the build folder from built_in_cost_model.cpp.in).
#pragma once

namespace linesetlayout {

extern const char* const kBuiltInCostModelText;

}  // namespace linesetlayout
