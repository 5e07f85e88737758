// The least work any loader of a line-set file does, to set the loader's
// figures against: the file read in 128 KiB blocks and each number parsed
// into the same records, trusting the text (the converter's form, its
// digits taken a word at a time; no field rules, no caps on the counts, no
// texts for the trace), the points of all records in a few large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geodata/line_set/geo_types.h"

struct LimitLoad {
  LineSegment* records = nullptr;
  std::uint32_t recordCount = 0;
  std::size_t pointCount = 0;
  std::vector<GeoPoint*> pointBlocks;  // owned; the records' points lie in them
};

// Loads `path` as LimitLoad; an unreadable file gives no records.
LimitLoad LoadAtTheLimit(const char* path);
void ReleaseLimitLoad(LimitLoad& load);

// Whether the limit's records are those of the loader, bit for bit: the
// count, each record's id, box and point count, and every point.
bool SameRecords(const LimitLoad& load, const LineSegment* records, std::uint32_t recordCount);
