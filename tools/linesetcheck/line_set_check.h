// Checks a line-set file against what the plug-in's loader expects, reading
// it with the loader's own pieces and field readers, so that every value the
// checker judges is the value the map would get.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "polyline_record.h"

namespace linesetcheck {

using linesetlayout::ChunkCounts;
using linesetlayout::PolylineRecord;

enum class Severity {
  kWarning,  // the loader reads what is written, but the map gains nothing or loses a little
  kError,    // the loader reads something other than what is written, or lines are lost or misplaced
};

// One message of the report. The same message on several lines of the file
// is one Problem: at the first of them, with the count and the last.
struct Problem {
  std::size_t line;  // 1-based line of the file, the first that carries the message
  Severity severity;
  std::string message;
  std::size_t lines = 1;     // lines that carry the message
  std::size_t lastLine = 0;  // the last of them; 0 when there is one
};

// The chunk counts as the loader takes them, and what else the file holds.
struct LineSetFigures : ChunkCounts {
  std::int32_t redrawThreshold = 30;
  std::uint64_t points = 0;  // point lines read
  // The extent of the points read; only when there is at least one.
  bool hasExtent = false;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

struct LineSetCheck {
  std::vector<Problem> problems;  // by the first line of each
  LineSetFigures figures;
  std::vector<PolylineRecord> polylines;  // the records the file holds, in file order

  // Lines with a problem of `severity`, a repeated message counted on each.
  std::size_t Count(Severity severity) const;
};

// The text [begin, end) is the whole file.
LineSetCheck CheckLineSet(const char* begin, const char* end);

// The same for the file at `path`, read in blocks twice (once to count its
// pieces and measure its long lines, once to check it), so that a file of
// any size is checked without being held. False, with `check` as it was,
// when the file cannot be opened or read.
bool CheckLineSetFile(const char* path, LineSetCheck& check);

}  // namespace linesetcheck
