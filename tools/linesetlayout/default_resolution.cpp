/*
 * Sums the estimated step cost of the layers of each resolution in the table, then picks the
 * finest one whose sum fits the budget with the tolerance added. Costs are in nanoseconds and the
 * budget in milliseconds, so the budget is converted in the final comparison. The sums are keyed
 * by views into the table's text, which outlives them.
 */
#include "default_resolution.h"

#include <map>
#include <string_view>
#include <vector>

#include "converter_output.h"

namespace linesetlayout {

namespace {

// The order matters: the choosing loop keeps the last letter that fits.
constexpr std::string_view kCoarsestFirst = "clihf";

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) {
      ++k;
    }
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') {
      ++k;
    }
    if (k > start) {
      fields.push_back(line.substr(start, k - start));
    }
  }
  return fields;
}

}  // namespace

bool ChooseDefaultResolution(const std::string& table, const std::string& tableName, const RebuildCostModel& model,
                             double frameBudgetMs, char& resolution, std::string& error) {
  // Each layer's step in one chunk at its worst place; the two layers step
  // in the same frame.
  std::map<std::string_view, double> cost;
  std::size_t lineNumber = 0;
  std::size_t position = 0;
  const std::string_view text(table);
  while (position < text.size()) {
    ++lineNumber;
    // On a last line without a line feed, find gives npos, and the line ends where the text does.
    const std::size_t end = std::min(text.find('\n', position), text.size());
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty() || fields[0].front() == '#') {
      continue;
    }
    double polylines = 0.0;
    double lines = 0.0;
    double edges = 0.0;
    if (fields.size() != 5 || !ReadNumber(fields[2], polylines) || !ReadNumber(fields[3], lines) ||
        !ReadNumber(fields[4], edges)) {
      error = tableName + ":" + std::to_string(lineNumber) + ": need resolution layer polylines lines edges";
      return false;
    }
    // One chunk: every polyline's box tested, the lines in view entered,
    // drawn and, at the next rebuild, released.
    cost[fields[0]] += StepWorkCostNs(model, polylines, lines, edges, lines, edges, lines);
  }
  // This stays the answer when no letter fits or none is in the table.
  resolution = 'c';
  for (const char letter : kCoarsestFirst) {
    const auto found = cost.find(std::string_view(&letter, 1));
    // With a budget of 10 ms, a sum of up to 8000000 ns fits, as 1.25 times that is 10000000. A
    // miss does not end the loop, so each letter is judged by its own sum.
    if (found != cost.end() && found->second * (1.0 + kEstimateTolerance) <= frameBudgetMs * 1e6) {
      resolution = letter;
    }
  }
  return true;
}

}  // namespace linesetlayout
