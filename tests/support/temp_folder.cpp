/*
 * Makes a uniquely named folder for a test, writes files into it, and removes the whole tree on
 * destruction.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tolvern_test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvern-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so afterwards the pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder from " + pattern);
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors from the calls given this code are dropped, since a destructor must not let an
  // exception out.
  std::error_code ignored;
  // A test may have taken the write permission away from the folder or one
  // below it; without it nothing inside could be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path full = std::filesystem::path(path_) / name;
  // Throws if part of the parent path is a plain file.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check below also sees a write that fails only at
  // that point, such as on a full disk.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + full.string());
  }
  return full.string();
}

}  // namespace tolvern_test
