/*
 * Creates or replaces a file in binary mode, so that no newline is translated.
 */
#include "file_bytes.h"

#include <cstdio>

namespace tolvern_host {

std::string WriteFileBytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return "cannot write " + path;
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  // Closed even after a short write, so the handle is released on both outcomes.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? std::string() : "cannot write " + path;
}

}  // namespace tolvern_host
