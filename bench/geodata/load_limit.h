// The least work any loader of a line-set file does, to set the loader's
// figures against: the file read in 128 KiB blocks and each number parsed
// into the same records, trusting the text (the converter's form only, read
// as the loader reads it; no field rules, no caps on the counts, no texts
// for the trace).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodata/line_set/geo_types.h"

struct LimitLoad {
  LineSegment* records = nullptr;
  std::uint32_t recordCount = 0;
  std::size_t pointCount = 0;
};

// Loads `path` as LimitLoad; an unreadable file gives no records.
LimitLoad LoadAtTheLimit(const char* path);
void ReleaseLimitLoad(LimitLoad& load);
