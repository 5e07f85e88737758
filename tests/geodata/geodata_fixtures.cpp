#include "geodata_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "geodata/clip_trace.h"

FixtureFile::FixtureFile(const std::string& contents) {
  std::string pattern = testing::TempDir() + "lineset_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    ADD_FAILURE() << "cannot create a fixture file in " << testing::TempDir();
    return;
  }
  path_ = name.data();
  const ssize_t written = write(fd, contents.data(), contents.size());
  EXPECT_EQ(written, static_cast<ssize_t>(contents.size()));
  close(fd);
}

FixtureFile::~FixtureFile() {
  if (!path_.empty()) {
    std::remove(path_.c_str());
  }
}

TraceCapture::TraceCapture() : file_(std::tmpfile()) {
  EXPECT_NE(file_, nullptr);
  SetClipTraceOutput(file_);
}

TraceCapture::~TraceCapture() {
  SetClipTraceOutput(nullptr);
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

std::string TraceCapture::Text() {
  std::string text;
  if (file_ == nullptr) {
    return text;
  }
  std::fflush(file_);
  const long end = std::ftell(file_);
  std::rewind(file_);
  text.resize(static_cast<std::size_t>(end));
  const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
  text.resize(got);
  std::fseek(file_, 0, SEEK_END);
  return text;
}

std::vector<std::string> TraceCapture::Lines() {
  std::vector<std::string> lines;
  const std::string text = Text();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

namespace {

// Fixture numbers are written with enough digits to read back exactly.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string LineSetText(int chunkCount, int redrawThreshold, const std::vector<FixturePolyline>& polylines) {
  std::string text = std::to_string(polylines.size()) + " " + std::to_string(chunkCount) + " " +
                     std::to_string(redrawThreshold) + "\n";
  for (const FixturePolyline& line : polylines) {
    text += std::to_string(line.id) + " " + Number(line.minX) + " " + Number(line.minY) + " " +
            Number(line.maxX) + " " + Number(line.maxY) + " " + std::to_string(line.points.size()) + "\n";
    for (const GeoPoint& p : line.points) {
      text += Number(p.x) + " " + Number(p.y) + "\n";
    }
  }
  return text;
}

FixturePolyline PolylineThrough(int id, const std::vector<GeoPoint>& points) {
  FixturePolyline line{id, 0.0, 0.0, 0.0, 0.0, points};
  if (!points.empty()) {
    line.minX = line.maxX = points[0].x;
    line.minY = line.maxY = points[0].y;
  }
  for (const GeoPoint& p : points) {
    line.minX = std::min(line.minX, p.x);
    line.maxX = std::max(line.maxX, p.x);
    line.minY = std::min(line.minY, p.y);
    line.maxY = std::max(line.maxY, p.y);
  }
  return line;
}

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.latitude = latitude;
  corner.longitude = longitude;
  return corner;
}
