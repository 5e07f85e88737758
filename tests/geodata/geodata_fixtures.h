// Fixture files and trace capture for the line data tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "geodata/geo_types.h"
#include "link/host_abi.h"

// Writes `contents` byte for byte to a fresh file in the test's temporary
// folder and returns its path; the file is removed at destruction.
class FixtureFile {
 public:
  explicit FixtureFile(const std::string& contents);
  FixtureFile(const FixtureFile&) = delete;
  FixtureFile& operator=(const FixtureFile&) = delete;
  ~FixtureFile();
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Collects the clipper's trace lines while alive; the output goes back to
// standard output afterwards.
class TraceCapture {
 public:
  TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  ~TraceCapture();
  std::string Text();  // everything written so far
  std::vector<std::string> Lines();

 private:
  std::FILE* file_;
};

// A polyline of a line-set fixture.
struct FixturePolyline {
  int id;
  double minX, minY, maxX, maxY;
  std::vector<GeoPoint> points;
};

// The text of a line-set file; the box of each polyline as given.
std::string LineSetText(int chunkCount, int redrawThreshold, const std::vector<FixturePolyline>& polylines);

// A polyline whose box is the bounding box of its points.
FixturePolyline PolylineThrough(int id, const std::vector<GeoPoint>& points);

// A view box corner in degrees.
host_abi::OwnPosition Corner(double longitude, double latitude);
