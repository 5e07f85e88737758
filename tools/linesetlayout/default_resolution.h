// The finest world resolution whose coast and rivers, in one chunk each,
// fit a frame budget, from the table of what each resolution puts in view
// at its worst place (scripts/lib/world-view-work.txt: lines "resolution
// layer polylines lines_in_view edges_in_view", comments "#"). A smaller
// region puts no more in view than the world does.
#pragma once

#include <string>

#include "rebuild_cost.h"

namespace linesetlayout {

// `tableName` names the table in messages. On failure `error` names the
// line and what it needs.
bool ChooseDefaultResolution(const std::string& table, const std::string& tableName, const RebuildCostModel& model,
                             double frameBudgetMs, char& resolution, std::string& error);

}  // namespace linesetlayout
