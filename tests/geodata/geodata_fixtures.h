// Fixture files and trace capture for the line data tests.
#pragma once

#include <string>

#include "geodata/line_set/geo_types.h"
#include "line_set_text.h"
#include "link/host_abi.h"
#include "temp_folder.h"
#include "trace_capture.h"

using FixturePolyline = tolvern_test::LineSetPolyline;
using tolvern_test::LineSetText;
using tolvern_test::PolylineThrough;
using tolvern_test::TraceCapture;

// Writes `contents` byte for byte to a file in a fresh temporary folder and
// returns its path; the file goes with the object.
class FixtureFile {
 public:
  explicit FixtureFile(const std::string& contents) : path_(folder_.Write("lineset.dat", contents)) {}
  const char* path() const { return path_.c_str(); }

 private:
  tolvern_test::TempFolder folder_;
  std::string path_;
};

// A view box corner in degrees.
host_abi::OwnPosition Corner(double longitude, double latitude);
