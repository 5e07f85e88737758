/*
 * Builds and recognises temporary names by string work alone, without touching the file system.
 * FolderPart splits off the folder for both other functions, so a pattern must be tested with the
 * separators it was made with.
 */
#include "temporary_name.h"

#include <algorithm>
#include <cstring>

namespace pending_output {

std::string FolderPart(const std::string& name, const char* separators) {
  const std::size_t last = name.find_last_of(separators);
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string TemporaryPattern(const std::string& finalName, const char* separators, std::size_t nameMax,
                             std::size_t pathMax) {
  const std::string folder = FolderPart(finalName, separators);
  std::string stem = finalName.substr(folder.size());
  const std::size_t suffix = std::strlen(kTemporaryMark) + kTemporaryRandomChars;
  const std::size_t longestPath = pathMax > 0 ? pathMax - 1 : 0;
  if (stem.size() + suffix > nameMax || finalName.size() + suffix > longestPath) {
    // Room the suffix leaves, in the last part and in the whole name; a
    // folder too long for any temporary name keeps the whole stem and
    // fails as the system says.
    const std::size_t inName = nameMax > suffix ? nameMax - suffix : 0;
    // Compared before subtracting, because these sizes are unsigned and would wrap round.
    const std::size_t inPath = longestPath > folder.size() + suffix ? longestPath - folder.size() - suffix : 0;
    std::size_t keep = std::min({stem.size(), inName, inPath});
    // With nameMax 255 and the suffix of 15, a stem of 250 bytes is cut to 240. If stem[240] is a
    // UTF-8 continuation byte, the cut moves back to that character's first byte, which goes too.
    while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0U) == 0x80U) {
      --keep;
    }
    stem.resize(keep);
  }
  return folder + stem + kTemporaryMark + std::string(kTemporaryRandomChars, 'X');
}

bool FitsTemporaryPattern(const std::string& pattern, const std::string& candidate, const char* separators) {
  const std::string last = pattern.substr(FolderPart(pattern, separators).size());
  if (candidate.size() != last.size()) {
    return false;
  }
  // Cannot wrap below zero for a pattern from TemporaryPattern, which ends in six X's.
  const std::size_t fixed = last.size() - kTemporaryRandomChars;
  if (candidate.compare(0, fixed, last, 0, fixed) != 0) {
    return false;
  }
  return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(fixed), candidate.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace pending_output
