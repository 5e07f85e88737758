#include "check_fixtures.h"

namespace linesetcheck {

LineSetCheck Check(const std::string& text) { return CheckLineSet(text.data(), text.data() + text.size()); }

std::string ListProblems(const LineSetCheck& check) {
  std::string list;
  for (const Problem& problem : check.problems) {
    list += std::to_string(problem.line) + (problem.severity == Severity::kError ? " error: " : " warning: ") +
            problem.message + "\n";
  }
  return list;
}

}  // namespace linesetcheck
