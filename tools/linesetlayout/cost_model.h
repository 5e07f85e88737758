// The rebuild cost model as a file of named constants, one "NAME=value" a
// line ("#" starts a comment): scripts/lib/rebuild-cost.txt is the file of
// record, and its text is built into the tools as their default, so that a
// tool copied without the source tree weighs steps as the pipeline does.
#pragma once

#include <string>

#include "rebuild_cost.h"

namespace linesetlayout {

// The file of record in the source tree this program was built from. No
// tool reads it of itself (without --cost-model they take the built-in
// model); the tests hold the built-in model to it.
std::string DefaultCostModelPath();

// The model of scripts/lib/rebuild-cost.txt as it was when the tool was
// built.
RebuildCostModel BuiltInCostModel();

// Reads the model from `path`; on failure `error` says why. Names other
// than the model's are ignored: the file may hold more of the scripts'
// constants.
bool ReadCostModel(const std::string& path, RebuildCostModel& model, std::string& error);

// The text of such a file, already read.
bool ParseCostModel(const std::string& text, RebuildCostModel& model, std::string& error);

}  // namespace linesetlayout
