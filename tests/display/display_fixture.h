// Shared set-up of the display tests: a host stand-in linked in-process
// with the map's callbacks registered, line-set files written for the test,
// a MapDisplay on them, expected pictures drawn with the canvas primitives
// on a padded canvas, and at the end the checks that the host saw nothing a
// real host would object to and that nothing was written outside the
// fixture's canvas.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "display/map_display.h"
#include "geodata/line_set/geo_types.h"
#include "host_canvas.h"
#include "host_stand_in.h"
#include "line_set_text.h"
#include "service_names.h"
#include "temp_folder.h"
#include "trace_capture.h"

using tolvern_test::LineSetText;
using tolvern_test::PolylinesThrough;
using tolvern_test::TempFolder;

// The pixel sequence a correct frame writes, drawn with the canvas
// primitives on a canvas with kPad spare pixels on every side, so lines
// and circles that reach beyond the window are drawn whole and then cut.
class ExpectedPicture {
 public:
  static constexpr std::int32_t kPad = 512;
  ExpectedPicture(std::int32_t width = 200, std::int32_t height = 200);
  void Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour);
  void Rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour);
  void Circle(std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour);
  std::uint32_t At(std::int32_t x, std::int32_t y) const;
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  // The centre cross, both rings (steps 9 and 10 of the frame).
  void CrossAndRings();
  // The close box and the title rule (step 14).
  void CloseBoxAndTitleRule();

 private:
  std::int32_t width_, height_;
  std::vector<std::uint32_t> memory_;
  Canvas canvas_{};
};

// Empty when every pixel of the canvas equals the picture; else a report of
// the first differences.
std::string CompareWithPicture(const tolvern_host::HostCanvas& canvas, const ExpectedPicture& picture);

// The pixel column and row of a point, by the projection rule, for a
// centre and scale the test states.
struct ProjectedPoint {
  std::int32_t x, y;
};
ProjectedPoint Project(GeoPoint point, double centreLongitude, double centreLatitude, double scale);

// Pixels per degree at a range factor.
double ScaleAt(double rangeFactor);

class DisplayTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A MapDisplay on the given coast and river file contents; nullopt
  // leaves that file missing.
  MapDisplay& MakeDisplay(const std::optional<std::string>& coastText = std::nullopt,
                          const std::optional<std::string>& riverText = std::nullopt);
  std::int32_t Frame(tolvern_host::HostCanvas& canvas);
  std::int32_t Frame() { return Frame(canvas); }
  // Host services called since the log was last cleared, by name.
  std::vector<std::string> ServiceNames() const { return tolvern_test::ServiceNames(host); }
  // Leaves the text and overlay services empty, so the canvas shows only
  // what the plug-in drew itself.
  void WithoutHostDrawing();
  // The host rules, by the stand-in's words and in order, that the test
  // breaks on purpose: the check at the end expects exactly these broken.
  void BreaksHostRulesOnPurpose(std::vector<std::string> rules);

  // The clipper's trace lines of the whole test, kept out of the test log.
  tolvern_test::TraceCapture trace;
  tolvern_host::HostStandIn host;
  tolvern_host::HostCanvas canvas;
  TempFolder folder;
  std::unique_ptr<MapDisplay> display;

 private:
  std::vector<std::string> brokenOnPurpose_;
};
