// The converter's output, once its first line has a chunk count and a
// redraw threshold, is a line-set file: the plug-in's loader reads back
// the same polylines with the boxes the converter computed.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodata/line_set/line_set.h"
#include "run_program.h"

namespace {

struct ExpectedPolyline {
  double minX, minY, maxX, maxY;
  std::vector<GeoPoint> points;
};

TEST(ConverterRoundTrip, LoaderReadsTheConvertedPolylines) {
  // Longitude;latitude, six decimals at most, so the text the converter
  // writes reads back as exactly these doubles.
  const std::vector<std::vector<GeoPoint>> groups = {
      {{-5.2, 50.1}, {-5.0, 50.4}, {-4.9, 50.2}},
      {},  // an empty group: count 0, the box of the group after it
      {{10.0, 53.5}, {10.5, 53.5}},
      {{-179.999999, -89.5}, {179.25, 89.125}, {0.0, 0.0}, {-0.5, 12.75}},
  };
  std::string input;
  for (const auto& group : groups) {
    input += "# polyline\n";
    for (const GeoPoint& p : group) {
      input += std::to_string(p.x) + ";" + std::to_string(p.y) + "\n";
    }
  }

  std::vector<ExpectedPolyline> expected(groups.size());
  for (std::size_t g = groups.size(); g-- > 0;) {
    if (groups[g].empty()) {
      expected[g] = expected[g + 1];
      expected[g].points.clear();
      continue;
    }
    ExpectedPolyline& e = expected[g];
    e.points = groups[g];
    e.minX = e.maxX = groups[g][0].x;
    e.minY = e.maxY = groups[g][0].y;
    for (const GeoPoint& p : groups[g]) {
      e.minX = std::min(e.minX, p.x);
      e.maxX = std::max(e.maxX, p.x);
      e.minY = std::min(e.minY, p.y);
      e.maxY = std::max(e.maxY, p.y);
    }
  }

  const ScratchDirectory dir;
  WriteWholeFile(dir / "points.in", input);
  const ProgramResult result = RunProgram(ConverterPath(), {"points.in"}, dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  std::string converted = ReadWholeFile(dir / "points.in.txt");
  const std::size_t firstLineEnd = converted.find('\n');
  ASSERT_EQ(converted.substr(0, firstLineEnd), std::to_string(groups.size()));
  converted.insert(firstLineEnd, " 2 45");
  WriteWholeFile(dir / "lines.dat", converted);

  const OwnedLineSet file((dir / "lines.dat").c_str());
  ASSERT_TRUE(file.loaded());
  const LineSet& layer = file.set();
  ASSERT_EQ(layer.segmentCount, groups.size());
  EXPECT_EQ(layer.chunkCount, 2u);
  EXPECT_EQ(layer.chunkSize, 2u);
  EXPECT_EQ(layer.redrawThreshold, 45);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const LineSegment& segment = layer.segments[g];
    const ExpectedPolyline& e = expected[g];
    EXPECT_EQ(segment.id, static_cast<std::int32_t>(g));
    EXPECT_EQ(segment.minX, e.minX) << g;
    EXPECT_EQ(segment.minY, e.minY) << g;
    EXPECT_EQ(segment.maxX, e.maxX) << g;
    EXPECT_EQ(segment.maxY, e.maxY) << g;
    ASSERT_EQ(segment.pointCount, e.points.size()) << g;
    for (std::size_t p = 0; p < e.points.size(); ++p) {
      EXPECT_EQ(segment.points[p].x, e.points[p].x) << g << "/" << p;
      EXPECT_EQ(segment.points[p].y, e.points[p].y) << g << "/" << p;
    }
  }
}

}  // namespace
