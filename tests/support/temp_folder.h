// A folder of its own under the system's temporary folder for one test,
// removed with everything in it when the object goes.
#pragma once

#include <string>

namespace tolvern_test {

class TempFolder {
 public:
  // Throws std::runtime_error when no folder can be made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The full path of `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to path()/name, making the folders `name` holds, and
  // returns the full path; throws std::runtime_error when it cannot.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace tolvern_test
