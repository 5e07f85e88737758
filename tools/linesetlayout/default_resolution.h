// The finest world resolution whose coast and rivers, in one chunk each,
// fit a frame budget with room for the model's own error, from the table of what each resolution puts in view
// at its worst place (scripts/lib/world-view-work.txt: lines "resolution
// layer polylines lines_in_view edges_in_view", comments "#"). A smaller
// region puts no more in view than the world does.
//
// The default must keep the map whole in every frame on the machine the
// model was fitted on, so an estimate counts as fitting only when it fits
// as much higher as the model may be off at its dearest cells
// (kEstimateTolerance): a resolution that fits only by the estimate's
// last margin is left to be chosen by hand.
#pragma once

#include <string>

#include "rebuild_cost.h"

namespace linesetlayout {

// How far the model's estimate may lie from the step measured at the
// dearest cells of the world data it was fitted to, as a fraction of the
// estimate: bench/map/cost_calibration reports the ratio at those cells.
inline constexpr double kEstimateTolerance = 0.25;

// `tableName` names the table in messages. On failure `error` names the
// line and what it needs.
bool ChooseDefaultResolution(const std::string& table, const std::string& tableName, const RebuildCostModel& model,
                             double frameBudgetMs, char& resolution, std::string& error);

}  // namespace linesetlayout
