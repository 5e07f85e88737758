/*
 * Runs the checker on text held in memory, with no file involved, and turns problems and case
 * descriptions into strings for test output.
 */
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

std::string CaseName(const char* what) {
  std::string name;
  for (const char* c = what; *c != '\0'; ++c) {
    // The ASCII ranges keep the locale out of it; a two-byte UTF-8 letter becomes two '_'.
    const bool alphanumeric = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    name += alphanumeric ? *c : '_';
  }
  return name;
}

}  // namespace linesetcheck
