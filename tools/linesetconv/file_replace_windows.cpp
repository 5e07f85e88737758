#include "file_replace.h"

#include <windows.h>

namespace linesetconv {

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  // rename() on this platform refuses to replace an existing file.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  reason = "system error " + std::to_string(GetLastError());
  return false;
}

}  // namespace linesetconv
