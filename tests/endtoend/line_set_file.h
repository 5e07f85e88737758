// A line-set file read by the tests themselves, apart from the plug-in's
// loader, so that what the map shows can be checked against the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geodata/line_set/geo_types.h"

struct LineSetFile {
  std::uint32_t polylineCount = 0;               // first number of the first line
  std::uint32_t chunkCount = 0;                  // frames a full rebuild takes
  std::int32_t redrawThreshold = 0;              // arc-seconds
  std::vector<std::vector<GeoPoint>> polylines;  // points in file order, degrees
};

// Reads the header and every polyline (its record line, then its points);
// the bounding boxes in the file are skipped. Returns an empty string on
// success, else what was wrong and where.
std::string ReadLineSetFile(const std::string& path, LineSetFile& file);
