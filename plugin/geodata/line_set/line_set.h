// A line set: the polylines of one line-set file with the chunk settings
// of its first line, read by a free function that needs no layer, so that
// the plug-in's layers and the data tools read a file alike.
#pragma once

#include <cstdint>

#include "geodata/line_set/geo_types.h"

// What a line-set file gives. The record owns `segments` and, through each
// of them, its points (both from AllocateGeoArray); ReleaseLineSet gives
// them back.
struct LineSet {
  std::uint32_t segmentCount = 0;
  LineSegment* segments = nullptr;    // segmentCount records, null when there are none
  std::uint32_t chunkCount = 1;       // never 0
  std::uint32_t chunkSize = 500;      // segmentCount / chunkCount once a file is read
  std::int32_t redrawThreshold = 30;  // arc-seconds, from the coast file's first line
};

// Reads the file at `path` into `set`, which must hold no polylines; true
// when the file could be opened and read, whatever it holds. False when it
// cannot be opened or read (missing, not a regular file, a read error, no
// memory for its buffer): `set` then holds no polylines, and keeps the
// chunk settings it had unless a read error came after the first line,
// whose chunkCount and redrawThreshold stay taken. A file without text
// keeps them too. A chunkCount of 0 in the file counts as 1, negative
// counts as 0; see line_set_reader.cpp for counts the text cannot back.
bool ReadLineSet(const char* path, LineSet& set);

// Gives back the polylines of `set` and their points; the chunk settings
// stay.
void ReleaseLineSet(LineSet& set);

// The chunk of a rebuild that scans polyline `index`: index / chunkSize,
// except that the last chunk (chunkCount - 1) also takes the polylines the
// division left over, and every polyline when chunkSize is 0.
inline std::uint32_t ChunkOfIndex(std::uint32_t index, std::uint32_t chunkCount, std::uint32_t chunkSize) {
  const std::uint32_t last = chunkCount - 1;
  if (chunkSize == 0) {
    return last;
  }
  const std::uint32_t chunk = index / chunkSize;
  return chunk < last ? chunk : last;
}

// A line set read at construction and released at destruction, for a
// reader that wants the records without a layer (the data tools).
class LineSetFile {
 public:
  explicit LineSetFile(const char* path) : loaded_(ReadLineSet(path, set_)) {}
  LineSetFile(const LineSetFile&) = delete;
  LineSetFile& operator=(const LineSetFile&) = delete;
  ~LineSetFile() { ReleaseLineSet(set_); }

  const LineSet& set() const { return set_; }
  // Whether the file could be opened and read.
  bool loaded() const { return loaded_; }

 private:
  LineSet set_;
  bool loaded_;
};
