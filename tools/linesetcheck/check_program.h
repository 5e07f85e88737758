// The linesetcheck command: options, the report of each file, exit status.
#pragma once

#include <string>
#include <vector>

#include "line_set_check.h"
#include "rebuild_cost.h"

namespace linesetcheck {

using linesetlayout::RebuildCostModel;

constexpr int kExitClean = 0;     // no error (warnings allowed without --strict)
constexpr int kExitProblems = 1;  // an error, a warning under --strict, or a file that does not read
constexpr int kExitUsage = 2;     // bad options or cost model

struct CheckOutput {
  std::string standardOutput;
  std::string standardError;
};

// Runs the command on `arguments` (without the program name).
int RunLineSetCheck(const std::vector<std::string>& arguments, CheckOutput& output);

// The report lines of one checked file, named `name`, as the command
// prints them: each problem as NAME:LINE: error|warning: ..., at most
// `maxReports` of them (0: all), then the file's figures. `model` and
// `modelName` may be empty.
std::string FormatReport(const std::string& name, const LineSetCheck& check, std::size_t maxReports,
                         const RebuildCostModel* model, const std::string& modelName);

// The problem lines alone, as FormatReport begins.
std::string FormatProblems(const std::string& name, const LineSetCheck& check, std::size_t maxReports);

// The --keys lines of one checked file: file=, polylines=, points=,
// chunks=, threshold=, worst-ms= (- without `model` or a polyline),
// errors=, warnings=, status=ok|warnings|errors.
std::string FormatKeys(const std::string& name, const LineSetCheck& check, const RebuildCostModel* model);

}  // namespace linesetcheck
