// Small line-set texts and files for the checker's tests.
#pragma once

#include <string>

#include "line_set_check.h"
#include "line_set_text.h"
#include "temp_folder.h"

namespace linesetcheck {

// Two polylines, one chunk, threshold 30: a file the loader reads exactly
// as written.
inline constexpr const char* kTwoPolylines = tolvern_test::kTwoPolylineLineSet;

LineSetCheck Check(const std::string& text);

// All problems, one a line, "LINE error|warning: message", for failure
// messages.
std::string ListProblems(const LineSetCheck& check);

// `what`, a case's description, as a test name: every character that is
// not a letter or a digit made '_'.
std::string CaseName(const char* what);

// A file holding `text` in a fresh temporary folder, removed with the object.
class TextFile {
 public:
  explicit TextFile(const std::string& text, const std::string& name = "lines.dat")
      : path_(folder_.Write(name, text)) {}
  const std::string& path() const { return path_; }

 private:
  tolvern_test::TempFolder folder_;
  std::string path_;
};

}  // namespace linesetcheck
