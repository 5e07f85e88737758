/*
 * Parses a line set as text with fscanf, header first and then each record line with its points,
 * and stops with a message at the first value that does not read.
 */
#include "line_set_file.h"

#include <cstdio>
#include <memory>

std::string ReadLineSetFile(const std::string& path, LineSetFile& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!in) {
    return "cannot open " + path;
  }
  // A reused object keeps nothing old; after a bad record it still holds the header and the
  // polylines completed before it.
  file = LineSetFile{};
  int threshold = 0;
  if (std::fscanf(in.get(), "%u %u %d", &file.polylineCount, &file.chunkCount, &threshold) != 3) {
    return path + ": no header line";
  }
  file.redrawThreshold = threshold;
  file.polylines.reserve(file.polylineCount);
  for (std::uint32_t k = 0; k < file.polylineCount; ++k) {
    long id = 0;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    long count = 0;
    // A negative count is refused before the cast to an unsigned size; 0 gives an empty polyline.
    if (std::fscanf(in.get(), "%ld %lf %lf %lf %lf %ld", &id, &minX, &minY, &maxX, &maxY, &count) != 6 || count < 0) {
      return path + ": bad record line of polyline " + std::to_string(k);
    }
    std::vector<GeoPoint> points(static_cast<std::size_t>(count));
    for (GeoPoint& p : points) {
      if (std::fscanf(in.get(), "%lf %lf", &p.x, &p.y) != 2) {
        return path + ": bad point in polyline " + std::to_string(k);
      }
    }
    file.polylines.push_back(std::move(points));
  }
  return {};
}
