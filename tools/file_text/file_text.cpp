/*
 * Gathers the bytes in a local stream, so `text` changes only at the end.
 */
#include "file_text.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace file_text {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream whole;
  // An empty file sets failbit on `whole`, not `in`, and still gives true.
  whole << in.rdbuf();
  if (in.bad()) {
    return false;
  }
  text = std::move(whole).str();
  return true;
}

}  // namespace file_text
