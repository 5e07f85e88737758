// The coast and river layers inside the frame: one rebuild step per frame,
// the projection around the own position, the gap marker, and lines that
// reach beyond the canvas. Line-set files are written by each test.
#include <gtest/gtest.h>

#include <cmath>

#include "display/map_frame.h"
#include "display/map_window.h"
#include "display_fixture.h"
#include "link/host_services.h"
#include "pixel_count.h"

namespace {

using tolvern_host::HostCanvas;
using tolvern_test::CountPixels;

constexpr std::uint32_t kCoast = 0x00996600;
constexpr std::uint32_t kRiver = 0x00006699;

// Own vehicle at 10 N, 20 E.
constexpr double kCentreLatitude = 10.0;
constexpr double kCentreLongitude = 20.0;

// The point whose scaled offset from the centre is (dx, dy) pixels at range 5.
GeoPoint AtPixelOffset(double dx, double dy) {
  const double scale = ScaleAt(5.0);
  return GeoPoint{kCentreLongitude + dx / scale, kCentreLatitude + dy / scale};
}

class LayerFrame : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    WithoutHostDrawing();
    host.SetOwnPositionArcSeconds(kCentreLatitude * 3600.0, kCentreLongitude * 3600.0);
  }

  // Adds the edges of `points` to the picture as a correct frame projects
  // them at `rangeFactor`, skipping edges at the gap marker.
  static void AddLine(ExpectedPicture& picture, const std::vector<GeoPoint>& points, Colour colour,
                      double rangeFactor = 5.0, double centreLongitude = kCentreLongitude,
                      double centreLatitude = kCentreLatitude) {
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
      const GeoPoint p = points[j];
      const GeoPoint q = points[j + 1];
      if ((p.x == 0.0 && p.y == 0.0) || (q.x == 0.0 && q.y == 0.0)) {
        continue;
      }
      const ProjectedPoint a = Project(p, centreLongitude, centreLatitude, ScaleAt(rangeFactor));
      const ProjectedPoint b = Project(q, centreLongitude, centreLatitude, ScaleAt(rangeFactor));
      picture.Line(a.x, a.y, b.x, b.y, colour);
    }
  }
};

TEST_F(LayerFrame, ProjectionTruncatesTheOffsetFromTheCentre) {
  // Offsets of -0.5 and -1.5 pixels land on columns 100 and 99; the rows
  // are 100 minus the truncated offset, north up.
  const std::vector<GeoPoint> upper{AtPixelOffset(-0.5, 20.5), AtPixelOffset(10.5, 20.5)};
  const std::vector<GeoPoint> lower{AtPixelOffset(-1.5, -20.5), AtPixelOffset(-10.5, -20.5)};
  MakeDisplay(LineSetText(1, 30, PolylinesThrough({upper, lower})));
  Frame();
  EXPECT_EQ(canvas.pixel(100, 80), kCoast);
  EXPECT_EQ(canvas.pixel(99, 80), 0U);
  EXPECT_EQ(canvas.pixel(110, 80), kCoast);
  EXPECT_EQ(canvas.pixel(99, 120), kCoast);
  EXPECT_EQ(canvas.pixel(100, 120), 0U);
  EXPECT_EQ(canvas.pixel(90, 120), kCoast);
  EXPECT_EQ(canvas.pixel(89, 120), 0U);

  ExpectedPicture picture;
  picture.Line(100, 80, 110, 80, kCoast);
  picture.Line(99, 120, 90, 120, kCoast);
  picture.CrossAndRings();
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
}

TEST_F(LayerFrame, EdgesAtTheGapMarkerAreSkippedAndTheRestOfTheLineDrawn) {
  // Centred on (0, 0), a data point there is in view and reads as a gap.
  host.SetOwnPositionArcSeconds(0.0, 0.0);
  const std::vector<GeoPoint> line{{1.0, 1.0}, {0.0, 0.0}, {1.0, -1.0}, {2.0, -1.0}, {2.5, -2.0}};
  MakeDisplay(LineSetText(1, 30, PolylinesThrough({line})));
  Frame();
  ExpectedPicture picture;
  AddLine(picture, line, kCoast, 5.0, 0.0, 0.0);
  picture.CrossAndRings();
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
  // The two skipped edges would have run through the centre's neighbours.
  EXPECT_EQ(canvas.pixel(110, 90), 0U);
  EXPECT_EQ(canvas.pixel(119, 119), kCoast);
}

TEST_F(LayerFrame, CoastAndRiverInTheirColoursAndDrawingOrder) {
  // The river crosses the cross and a traffic box: it is drawn over both;
  // the coast lies under the cross.
  const std::vector<GeoPoint> coast{AtPixelOffset(-30.5, 0.5), AtPixelOffset(30.5, 0.5)};
  const std::vector<GeoPoint> river{AtPixelOffset(0.5, -40.5), AtPixelOffset(0.5, 40.5)};
  MakeDisplay(LineSetText(1, 30, PolylinesThrough({coast})), LineSetText(1, 30, PolylinesThrough({river})));
  Frame();
  ExpectedPicture picture;
  AddLine(picture, coast, kCoast);
  picture.CrossAndRings();
  AddLine(picture, river, kRiver);
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
  EXPECT_EQ(canvas.pixel(100, 100), kRiver);
  EXPECT_EQ(canvas.pixel(96, 100), 0x00FF0000U);
  EXPECT_EQ(display->state.coastRebuild, 0);
  EXPECT_EQ(display->state.riverRebuild, 0);
}

TEST_F(LayerFrame, RebuildOverThreeChunksTakesThreeFrames) {
  std::vector<std::vector<GeoPoint>> lines;
  for (int i = 0; i < 3; ++i) {
    lines.push_back({AtPixelOffset(-60.5, -30.5 + 30 * i), AtPixelOffset(-40.5, -30.5 + 30 * i)});
  }
  MapDisplay& map = MakeDisplay(LineSetText(3, 30, PolylinesThrough(lines)));
  ASSERT_EQ(map.coastLayer.chunkCount, 3U);
  const struct {
    std::int32_t lineCount;
    std::int32_t flag;
    double progress;
  } afterFrame[] = {{1, 1, 1.0}, {2, 1, 2.0}, {3, 0, 0.0}, {3, 0, 0.0}};
  for (const auto& expected : afterFrame) {
    Frame();
    EXPECT_EQ(map.coastLayer.visible.lineCount, expected.lineCount);
    EXPECT_EQ(map.state.coastRebuild, expected.flag);
    EXPECT_EQ(map.state.coastProgress, expected.progress);
  }
  ExpectedPicture picture;
  for (const auto& line : lines) {
    AddLine(picture, line, kCoast);
  }
  picture.CrossAndRings();
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");

  // The next rebuild empties the set in its first frame only.
  map.state.coastRebuild = 1;
  for (const std::int32_t lineCount : {1, 2, 3}) {
    Frame();
    EXPECT_EQ(map.coastLayer.visible.lineCount, lineCount);
  }
  EXPECT_EQ(map.state.coastRebuild, 0);
}

TEST_F(LayerFrame, ZoomDuringARebuildGoesOnAndKeepsTheOldChunks) {
  // Chunk 0: a line across most of the range-5 box, which at range 2.5
  // projects far beyond both sides of the canvas. Chunk 1: a short line.
  const std::vector<GeoPoint> wide{{kCentreLongitude - 3.9, kCentreLatitude + 0.5},
                                   {kCentreLongitude + 3.9, kCentreLatitude + 1.5}};
  const std::vector<GeoPoint> small{{kCentreLongitude - 0.2, kCentreLatitude - 1.0},
                                    {kCentreLongitude + 0.2, kCentreLatitude - 1.1}};
  MapDisplay& map = MakeDisplay(LineSetText(2, 30, PolylinesThrough({wide, small})));
  Frame();
  EXPECT_EQ(map.coastLayer.visible.lineCount, 1);
  EXPECT_EQ(map.state.coastProgress, 1.0);

  HandleMouseClick(map, 1, 185, 40);
  EXPECT_EQ(map.state.coastRebuild, 1);
  EXPECT_EQ(map.state.coastProgress, 1.0);
  Frame();
  EXPECT_EQ(map.coastLayer.visible.lineCount, 2) << "chunk 0 stays";
  EXPECT_EQ(map.state.coastRebuild, 0);
  EXPECT_EQ(map.state.coastProgress, 0.0);
  EXPECT_TRUE(canvas.guardsIntact());

  ExpectedPicture picture;
  AddLine(picture, wide, kCoast, 2.5);
  AddLine(picture, small, kCoast, 2.5);
  picture.CrossAndRings();
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
  bool leftEdge = false;
  bool rightEdge = false;
  for (std::int32_t y = 0; y < 200; ++y) {
    leftEdge = leftEdge || canvas.pixel(0, y) == kCoast;
    rightEdge = rightEdge || canvas.pixel(199, y) == kCoast;
  }
  EXPECT_TRUE(leftEdge && rightEdge) << "the wide line runs off both sides";

  // On a small canvas the same lines are cut at its edges.
  HostCanvas tiny(64, 90);
  Frame(tiny);
  EXPECT_TRUE(tiny.guardsIntact());
  ExpectedPicture cut(64, 90);
  AddLine(cut, wide, kCoast, 2.5);
  AddLine(cut, small, kCoast, 2.5);
  cut.CrossAndRings();
  cut.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(tiny, cut), "");
}

TEST_F(LayerFrame, LinesLeftBehindByMovementAreCutAtTheCanvasEdge) {
  // Built around one position, then drawn around another 3.5 degrees west
  // without a rebuild (a threshold larger than the move).
  const std::vector<GeoPoint> line{{kCentreLongitude - 3.0, kCentreLatitude},
                                   {kCentreLongitude + 3.0, kCentreLatitude - 0.4}};
  MapDisplay& map = MakeDisplay(LineSetText(1, 100000, PolylinesThrough({line})));
  Frame();
  host.SetOwnPositionArcSeconds(kCentreLatitude * 3600.0, (kCentreLongitude - 3.5) * 3600.0);
  Frame();
  EXPECT_EQ(map.state.coastRebuild, 0);
  EXPECT_TRUE(canvas.guardsIntact());
  ExpectedPicture picture;
  AddLine(picture, line, kCoast, 5.0, kCentreLongitude - 3.5, kCentreLatitude);
  picture.CrossAndRings();
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
  EXPECT_GT(CountPixels(canvas, kCoast), 50);
}

TEST_F(LayerFrame, MissingRiverFileMeansNoRiverStepAndNoRiverPixels) {
  const std::vector<GeoPoint> coast{AtPixelOffset(-30.5, 10.5), AtPixelOffset(30.5, 10.5)};
  MapDisplay& map = MakeDisplay(LineSetText(1, 30, PolylinesThrough({coast})));
  ASSERT_FALSE(map.riverLayer.loaded);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(map.state.riverRebuild, 1);
    EXPECT_EQ(map.state.riverProgress, 0.0);
  }
  EXPECT_EQ(map.riverLayer.visible.lineCount, 0);
  EXPECT_EQ(CountPixels(canvas, kRiver), 0);
  EXPECT_GT(CountPixels(canvas, kCoast), 0);
  EXPECT_EQ(map.state.coastRebuild, 0);
}

TEST_F(LayerFrame, MissingCoastFileStillCompletesItsRebuildAtOnce) {
  const std::vector<GeoPoint> river{AtPixelOffset(-30.5, 10.5), AtPixelOffset(30.5, 10.5)};
  MapDisplay& map = MakeDisplay(std::nullopt, LineSetText(1, 99, PolylinesThrough({river})));
  EXPECT_EQ(map.state.redrawThreshold, 30);
  EXPECT_FALSE(map.coastLayer.loaded);
  Frame();
  EXPECT_EQ(map.state.coastRebuild, 0);
  EXPECT_EQ(map.state.coastProgress, 0.0);
  EXPECT_EQ(CountPixels(canvas, kCoast), 0);
  EXPECT_GT(CountPixels(canvas, kRiver), 0);
}

}  // namespace
