#include "cost_model.h"

#include "built_in_cost_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

namespace linesetlayout {

namespace {

// The names of the model's constants in the file, all of them needed but
// the frame budget. How far a view box reaches is not one of them: it is
// the plug-in's (kWidestViewReachDeg), and a file that names it is not
// read for it.
struct Constant {
  const char* name;
  // Pointer to the member the name sets; a row added to kConstants makes its constant both
  // readable and required.
  double RebuildCostModel::*value;
};
constexpr Constant kConstants[] = {
    {"GRID_CELL_DEG", &RebuildCostModel::gridCellDeg},       {"STEP_NS", &RebuildCostModel::stepNs},
    {"BOX_TEST_NS", &RebuildCostModel::boxTestNs},           {"ENTERED_LINE_NS", &RebuildCostModel::enteredLineNs},
    {"RELEASED_LINE_NS", &RebuildCostModel::releasedLineNs}, {"CLIPPED_EDGE_NS", &RebuildCostModel::clippedEdgeNs},
    {"DRAWN_LINE_NS", &RebuildCostModel::drawnLineNs},       {"DRAWN_EDGE_NS", &RebuildCostModel::drawnEdgeNs},
};
constexpr const char* kFrameBudgetName = "FRAME_BUDGET_MS";  // optional

// The finest grid of view centres read: a cell of a hundredth of a degree
// makes 36000 x 18000 cells over the globe, kept in memory a chunk at a time.
constexpr double kFinestGridCellDeg = 0.01;
// The same limit as text for the message; change both together.
constexpr const char* kFinestGridCellText = "0.01";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Zero passes, so a constant that must be above 0 is tested again at the end of ParseCostModel.
// Empty text fails, since from_chars finds no number in it.
bool ParseValue(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc{} && result.ptr == end && std::isfinite(value) && value >= 0.0;
}

}  // namespace

RebuildCostModel BuiltInCostModel() {
  RebuildCostModel model;
  std::string error;
  // The tests hold this text to parse, and to be the file of record's.
  ParseCostModel(kBuiltInCostModelText, model, error);
  return model;
}

std::string DefaultCostModelPath() { return std::string(TOLVERN_SOURCE_DIR) + "/scripts/lib/rebuild-cost.txt"; }

bool ParseCostModel(const std::string& text, RebuildCostModel& model, std::string& error) {
  bool have[std::size(kConstants)] = {};
  RebuildCostModel read;
  std::size_t lineNumber = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    ++lineNumber;
    const std::size_t lineEnd = text.find('\n', position);
    std::string line = text.substr(position, lineEnd == std::string::npos ? std::string::npos : lineEnd - position);
    position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    const std::size_t comment = line.find('#');
    line = Trim(line.substr(0, comment));
    if (line.empty()) {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      error = "line " + std::to_string(lineNumber) + ": expected NAME=value";
      return false;
    }
    const std::string name = Trim(line.substr(0, equals));
    double* target = nullptr;
    for (std::size_t k = 0; k < std::size(kConstants); ++k) {
      if (name == kConstants[k].name) {
        target = &(read.*kConstants[k].value);
        have[k] = true;
      }
    }
    if (name == kFrameBudgetName) {
      target = &read.frameBudgetMs;
    }
    if (target == nullptr) {
      continue;
    }
    if (!ParseValue(Trim(line.substr(equals + 1)), *target)) {
      error = "line " + std::to_string(lineNumber) + ": " + name + " needs a number of 0 or more";
      return false;
    }
  }
  std::string missing;
  for (std::size_t k = 0; k < std::size(kConstants); ++k) {
    if (!have[k]) {
      missing += std::string(missing.empty() ? "" : ", ") + kConstants[k].name;
    }
  }
  if (!missing.empty()) {
    error = "needs " + missing;
    return false;
  }
  if (read.gridCellDeg < kFinestGridCellDeg) {
    error = std::string("needs GRID_CELL_DEG at least ") + kFinestGridCellText;
    return false;
  }
  model = read;
  return true;
}

bool ReadCostModel(const std::string& path, RebuildCostModel& model, std::string& error) {
  // unique_ptr calls fclose on each way out, and not at all when fopen gave null.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot open it";
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    text.append(buffer, read);
  }
  // fread returns 0 both at the end and on an error, so only ferror tells a file cut short from a
  // complete one.
  if (std::ferror(file.get()) != 0) {
    error = "cannot read it";
    return false;
  }
  return ParseCostModel(text, model, error);
}

}  // namespace linesetlayout
