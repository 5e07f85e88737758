/*
 * Reads a rebuild cost model from a text file of NAME=value lines. ReadCostModel loads the whole
 * file into memory and hands the text to ParseCostModel, which fills a local model and copies it
 * to the caller's only after the last line has passed. On failure the caller's model keeps its old
 * values and `error` gets a short phrase without the path.
 */
#include "cost_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The names of the model's constants in the file.
constexpr const char* kBoxTestName = "BOX_TEST_NS";
constexpr const char* kClippedEdgeName = "CLIPPED_EDGE_NS";
constexpr const char* kFrameBudgetName = "FRAME_BUDGET_MS";  // optional

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return "";
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The whole text must be one number: "1.5ms" and an empty value fail, and so does "+2", since
// from_chars takes no plus sign. It does accept "inf" and "nan", hence the isfinite test.
bool ParseValue(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc{} && result.ptr == end && std::isfinite(value) && value >= 0.0;
}

}  // namespace

std::string DefaultCostModelPath() { return std::string(TOLVERN_SOURCE_DIR) + "/scripts/lib/rebuild-cost.txt"; }

bool ParseCostModel(const std::string& text, RebuildCostModel& model, std::string& error) {
  bool haveBoxTest = false;
  bool haveClippedEdge = false;
  RebuildCostModel read;
  std::size_t lineNumber = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    ++lineNumber;
    const std::size_t lineEnd = text.find('\n', position);
    std::string line = text.substr(position, lineEnd == std::string::npos ? std::string::npos : lineEnd - position);
    position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    // Without a '#' this is npos, and substr then keeps the whole line. "A=5 # note" becomes
    // "A=5".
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
    if (name == kBoxTestName) {
      target = &read.boxTestNs;
      haveBoxTest = true;
    } else if (name == kClippedEdgeName) {
      target = &read.clippedEdgeNs;
      haveClippedEdge = true;
    } else if (name == kFrameBudgetName) {
      target = &read.frameBudgetMs;
    } else {
      // Unknown names are skipped with their values unchecked, but a line without '=' has already
      // failed above. If a known name is repeated, its last value counts.
      continue;
    }
    if (!ParseValue(Trim(line.substr(equals + 1)), *target)) {
      error = "line " + std::to_string(lineNumber) + ": " + name + " needs a number of 0 or more";
      return false;
    }
  }
  if (!haveBoxTest || !haveClippedEdge) {
    error = std::string("needs ") + kBoxTestName + " and " + kClippedEdgeName;
    return false;
  }
  model = read;
  return true;
}

bool ReadCostModel(const std::string& path, RebuildCostModel& model, std::string& error) {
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
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(file.get()) != 0) {
    error = "cannot read it";
    return false;
  }
  return ParseCostModel(text, model, error);
}
