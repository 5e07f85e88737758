// Small line-set texts and files for the checker's tests.
#pragma once

#include <string>

#include "line_set_check.h"

// Two polylines, one chunk, threshold 30: a file the loader reads exactly
// as written.
extern const char kTwoPolylines[];

LineSetCheck Check(const std::string& text);

// All problems, one a line, "LINE error|warning: message", for failure
// messages.
std::string ListProblems(const LineSetCheck& check);

// A file holding `text` in a fresh temporary folder, removed with the object.
class TextFile {
 public:
  explicit TextFile(const std::string& text, const std::string& name = "lines.dat");
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};
