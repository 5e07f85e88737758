// Checks a line-set file against what the plug-in's loader expects, reading
// it with the loader's own pieces and field readers, so that every value the
// checker judges is the value the map would get.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Severity {
  kWarning,  // the loader reads what is written, but the map gains nothing or loses a little
  kError,    // the loader reads something other than what is written, or lines are lost or misplaced
};

struct Problem {
  std::size_t line;  // 1-based line of the file
  Severity severity;
  std::string message;
};

// One polyline as the loader keeps it: the box from its header, which alone
// decides whether a rebuild step clips it, and its point count as far as
// the text left can back it.
struct PolylineRecord {
  double minX, minY, maxX, maxY;
  std::uint32_t pointCount;
};

struct LineSetFigures {
  std::uint32_t segmentCount = 0;  // announced in the set header, as far as the text left can back it
  std::uint32_t chunkCount = 1;    // as the loader takes it (0 becomes 1)
  std::uint32_t chunkSize = 0;     // segmentCount / chunkCount
  std::int32_t redrawThreshold = 30;
  std::uint64_t points = 0;  // point lines read
  // The extent of the points read; only when there is at least one.
  bool hasExtent = false;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

struct LineSetCheck {
  std::vector<Problem> problems;  // by line of the file
  LineSetFigures figures;
  std::vector<PolylineRecord> polylines;  // the records the file holds, in file order

  std::size_t Count(Severity severity) const;
};

// The text [begin, end) is the whole file.
LineSetCheck CheckLineSet(const char* begin, const char* end);
