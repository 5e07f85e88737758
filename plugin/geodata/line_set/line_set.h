// A line set: the polylines of one line-set file with the chunk settings
// of its first line, read by a free function that needs no layer, so that
// the plug-in's layers and the data tools read a file alike.
#pragma once

#include <cstdint>

#include "geodata/line_set/geo_types.h"
#include "geodata/line_set/truncation_allowance.h"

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

// The host memory a set takes for each of its records and points once a
// line layer holds it: the record or point itself, the room the visible
// set keeps for it, the trace's packed texts and the block boxes (the
// rebuild checks these against its own types; a record takes 4 bytes more
// where doubles are aligned to 8 in a record, as on Windows, and both
// platforms count alike). The copies a rebuild makes
// of the polylines in view come on top, at most 16 bytes a point in view.
constexpr std::uint64_t kHostBytesPerRecord = 64;
constexpr std::uint64_t kHostBytesPerPoint = 22;

// A set may take at most this many bytes of host memory for each byte of
// its file, beyond the records and points the truncation allowance lets a
// file that ends early keep. Every line of the converter's form costs less
// than 1.5 bytes a byte, and so does a polyline header of 13 characters
// or more; a file refused is one whose lines are mostly blank or hold
// fewer fields than their kind uses (a 16 MB file of blank lines announced
// as polylines would take 1 GB as empty records).
constexpr std::uint64_t kHostBytesPerFileByte = 5;

// The host memory a set of `records` and `points` takes.
constexpr std::uint64_t HostBytesOf(std::uint64_t records, std::uint64_t points) {
  return records * kHostBytesPerRecord + points * kHostBytesPerPoint;
}

// The host memory a set from a file of `fileBytes` may take.
constexpr std::uint64_t HostBytesAllowed(std::uint64_t fileBytes) {
  return fileBytes * kHostBytesPerFileByte + HostBytesOf(kTruncationAllowance, kTruncationAllowance);
}

enum class LineSetResult {
  kRead,     // opened and read, whatever it holds
  kRefused,  // opened and read, but its records would take more host memory than HostBytesAllowed: none kept
  kNotRead,  // cannot be opened or read
};

// Reads the file at `path` into `set`, which must hold no polylines.
// kNotRead when the file cannot be opened or read (missing, not a regular
// file, a read error, no memory for its buffer): `set` then holds no
// polylines, and keeps the chunk settings it had unless a read error came
// after the first line, whose chunkCount and redrawThreshold stay taken. A
// file without text keeps them too. A chunkCount of 0 in the file counts as
// 1, negative counts as 0; see line_set_reader.cpp for counts the text
// cannot back. kRefused keeps the first line's chunkCount and
// redrawThreshold, no polylines and a chunkSize of 0; the reading stops as
// soon as what it keeps would pass the allowance, and the arrays' room is
// never more than half as much again while it reads.
LineSetResult ReadLineSet(const char* path, LineSet& set);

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
class OwnedLineSet {
 public:
  explicit OwnedLineSet(const char* path) : result_(ReadLineSet(path, set_)) {}
  OwnedLineSet(const OwnedLineSet&) = delete;
  OwnedLineSet& operator=(const OwnedLineSet&) = delete;
  ~OwnedLineSet() { ReleaseLineSet(set_); }

  const LineSet& set() const { return set_; }
  // Whether the file could be opened and read (refused or not).
  bool loaded() const { return result_ != LineSetResult::kNotRead; }
  LineSetResult result() const { return result_; }

 private:
  LineSet set_;
  LineSetResult result_;
};
