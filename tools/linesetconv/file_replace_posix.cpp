/*
 * Moves the finished file to its name with one rename call, passing errno's text back on failure.
 */
#include "file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace linesetconv {

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

}  // namespace linesetconv
