// A file of a fuzz target's own for code that reads its input by name: it
// lives in a fresh folder under TMPDIR, and the file and the folder go when
// the process ends, so runs in parallel never share one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace scratch_file_detail {

inline std::string& Folder() {
  static std::string folder;
  return folder;
}

inline std::string& Path() {
  static std::string path;
  return path;
}

inline void Remove() {
  std::remove(Path().c_str());
  rmdir(Folder().c_str());
}

}  // namespace scratch_file_detail

// Makes the folder, named after `target`, and returns the file's path; an
// empty path when no folder could be made.
inline const std::string& MakeScratchFile(const char* target, const char* fileName) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + target + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    scratch_file_detail::Path().clear();
    return scratch_file_detail::Path();
  }
  scratch_file_detail::Folder() = buffer.data();
  scratch_file_detail::Path() = scratch_file_detail::Folder() + "/" + fileName;
  std::atexit(scratch_file_detail::Remove);
  return scratch_file_detail::Path();
}
