#include "check_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

const char kTwoPolylines[] =
    "2 1 30\n"
    "1 -5.2 50.1 -4.9 50.4 3\n"
    "-5.2 50.1\n"
    "-5.0 50.4\n"
    "-4.9 50.2\n"
    "0 10.0 53.5 10.5 53.5 2\n"
    "10.0 53.5\n"
    "10.5 53.5\n";

LineSetCheck Check(const std::string& text) { return CheckLineSet(text.data(), text.data() + text.size()); }

std::string ListProblems(const LineSetCheck& check) {
  std::string list;
  for (const Problem& problem : check.problems) {
    list += std::to_string(problem.line) + (problem.severity == Severity::kError ? " error: " : " warning: ") +
            problem.message + "\n";
  }
  return list;
}

TextFile::TextFile(const std::string& text, const std::string& name) {
  static std::atomic<int> serial{0};
  const auto folder = std::filesystem::temp_directory_path() /
                      ("linesetcheck-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(folder);
  folder_ = folder.string();
  path_ = (folder / name).string();
  std::ofstream out(path_, std::ios::binary);
  out << text;
  EXPECT_TRUE(out.good()) << path_;
}

TextFile::~TextFile() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}
