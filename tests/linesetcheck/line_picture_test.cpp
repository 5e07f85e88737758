// The checker's picture, pixel by pixel on small fixtures: every vertex of
// a polyline at its projected pixel in its layer's colour (so a projection
// with longitude and latitude swapped fails), shifted copies lighter, the
// extent outlined, chunks in colours of their own, and the cost map dearer
// where a cell's views hold more edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cell_cost_grid.h"
#include "check_fixtures.h"
#include "line_picture.h"
#include "polyline_drawing.h"
#include "rebuild_cost.h"

namespace {

using tolvern_host::RgbImage;

// A file, checked and loaded, ready to draw.
struct DrawnFile {
  DrawnFile(const std::string& text, const std::string& name, MapLayer layer)
      : file(text, name), check(Check(text)), lines(std::make_unique<OwnedLineSet>(file.path().c_str())) {
    picture = PictureFile{file.path(), layer, &check, &lines->set()};
  }
  TextFile file;
  LineSetCheck check;
  std::unique_ptr<OwnedLineSet> lines;
  PictureFile picture;
};

struct Place {
  double longitude, latitude;
};

// The pixel of a place on a picture of `region` `width` pixels wide, worked
// out here from the projection's definition: x grows east from the west
// edge, y grows south from the north edge.
void ExpectedPixel(const GeoRegion& region, std::int32_t width, Place place, std::int32_t& x, std::int32_t& y) {
  const double perDegree = width / (region.east - region.west);
  x = static_cast<std::int32_t>(std::floor((place.longitude - region.west) * perDegree));
  y = static_cast<std::int32_t>(std::floor((region.north - place.latitude) * perDegree));
}

RgbImage Draw(const std::vector<PictureFile>& files, const GeoRegion& region, std::int32_t width, bool chunks = false) {
  PictureRequest request;
  request.regionGiven = true;
  request.region = region;
  request.width = width;
  request.chunks = chunks;
  PictureSummary summary;
  std::string error;
  RgbImage image = DrawLinePicture(files, request, nullptr, summary, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(summary.width, width);
  return image;
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", colour);
  return text;
}

// A polyline that is not symmetric in longitude and latitude, and a second
// one in the other layer.
// clang-format off
const Place kCoastPoints[] = {{2.0, 1.0}, {12.0, 3.0}, {15.0, 8.0}, {17.5, 8.5}};
const Place kRiverPoints[] = {{4.0, 6.0}, {7.0, 9.0}, {9.5, 6.5}};
// clang-format on

std::string LineSetOf(const std::vector<std::vector<Place>>& polylines, int chunks = 1) {
  std::string text = std::to_string(polylines.size()) + " " + std::to_string(chunks) + " 30\n";
  for (const auto& points : polylines) {
    double minX = points[0].longitude, maxX = minX, minY = points[0].latitude, maxY = minY;
    for (const Place& p : points) {
      minX = std::min(minX, p.longitude), maxX = std::max(maxX, p.longitude);
      minY = std::min(minY, p.latitude), maxY = std::max(maxY, p.latitude);
    }
    char header[160];
    std::snprintf(header, sizeof header, "0 %.6f %.6f %.6f %.6f %zu\n", minX, minY, maxX, maxY, points.size());
    text += header;
    for (const Place& p : points) {
      char line[64];
      std::snprintf(line, sizeof line, "%.6f %.6f\n", p.longitude, p.latitude);
      text += line;
    }
  }
  return text;
}

TEST(LinePictureTest, EveryVertexInItsLayersColourAtItsProjectedPixel) {
  const DrawnFile coast(LineSetOf({{std::begin(kCoastPoints), std::end(kCoastPoints)}}), "coast.dat",
                        LayerOfFileName("coast.dat"));
  const DrawnFile rivers(LineSetOf({{std::begin(kRiverPoints), std::end(kRiverPoints)}}), "my_rivers.dat",
                         LayerOfFileName("data/my_rivers.dat"));
  EXPECT_EQ(rivers.picture.layer, MapLayer::kRivers);
  EXPECT_NE(LayerColour(MapLayer::kCoast), LayerColour(MapLayer::kRivers));
  const GeoRegion region{0.0, 20.0, 0.0, 10.0};
  const RgbImage image = Draw({coast.picture, rivers.picture}, region, 200);
  ASSERT_EQ(image.height, 100);
  const struct {
    const Place* begin;
    const Place* end;
    std::uint32_t colour;
  } layers[] = {{std::begin(kCoastPoints), std::end(kCoastPoints), LayerColour(MapLayer::kCoast)},
                {std::begin(kRiverPoints), std::end(kRiverPoints), LayerColour(MapLayer::kRivers)}};
  std::size_t coloured = 0;
  for (const std::uint32_t pixel : image.pixels) {
    coloured += pixel == layers[0].colour || pixel == layers[1].colour ? 1U : 0U;
  }
  for (const auto& layer : layers) {
    for (const Place* p = layer.begin; p != layer.end; ++p) {
      std::int32_t x = 0, y = 0;
      ExpectedPixel(region, 200, *p, x, y);
      EXPECT_EQ(Hex(image.at(x, y)), Hex(layer.colour)) << "vertex " << p->longitude << ", " << p->latitude;
    }
  }
  // The lines alone are drawn in the layers' colours: about as many pixels
  // as the edges are long, no fill.
  EXPECT_GT(coloured, 150U);
  EXPECT_LT(coloured, 260U);
  // Far from every line the picture is black.
  EXPECT_EQ(image.at(190, 90), 0U);
  EXPECT_EQ(image.at(5, 5), 0U);
}

TEST(LinePictureTest, ShiftedCopiesAreLighterAndTheExtentIsOutlined) {
  // The second polyline is a copy shifted beyond 180 degrees east.
  const DrawnFile coast(LineSetOf({{{170.0, -5.0}, {175.0, -2.0}}, {{181.0, -4.0}, {186.0, -1.0}}}), "coast.dat",
                        MapLayer::kCoast);
  const GeoRegion region{165.0, 190.0, -10.0, 0.0};
  const RgbImage image = Draw({coast.picture}, region, 250);
  const std::uint32_t colour = LayerColour(MapLayer::kCoast);
  ASSERT_NE(Lighter(colour), colour);
  const struct {
    Place place;
    std::uint32_t colour;
  } cases[] = {
      {{170.0, -5.0}, colour},          {{175.0, -2.0}, colour},           // the original
      {{181.0, -4.0}, Lighter(colour)}, {{186.0, -1.0}, Lighter(colour)},  // the copy, where it lies
      {{178.0, -5.0}, Darker(colour)},                                     // the extent's south edge
      {{186.0, -3.0}, Darker(colour)},                                     // its east edge
      {{180.0, -7.0}, 0x505050u},                                          // the globe's edge at 180
  };
  for (const auto& c : cases) {
    std::int32_t x = 0, y = 0;
    ExpectedPixel(region, 250, c.place, x, y);
    EXPECT_EQ(Hex(image.at(x, y)), Hex(c.colour)) << c.place.longitude << ", " << c.place.latitude;
  }
  // Without a region the globe is widened to take the copy in.
  const GeoRegion widened = DefaultPictureRegion({coast.picture});
  EXPECT_EQ(widened.west, -180.0);
  EXPECT_EQ(widened.east, 186.0);
  EXPECT_EQ(widened.south, -90.0);
  EXPECT_EQ(widened.north, 90.0);
}

TEST(LinePictureTest, EachChunkInAColourOfItsOwn) {
  // Two polylines in two chunks, the first chunk's east of the second's.
  const DrawnFile coast(LineSetOf({{{12.0, 2.0}, {18.0, 7.0}, {13.0, 9.0}}, {{1.0, 1.0}, {6.0, 4.0}, {3.0, 8.5}}}, 2),
                        "coast.dat", MapLayer::kCoast);
  const GeoRegion region{0.0, 20.0, 0.0, 10.0};
  const RgbImage image = Draw({coast.picture}, region, 200, true);
  ASSERT_NE(ChunkColour(0), ChunkColour(1));
  const struct {
    Place place;
    std::uint32_t chunk;
  } cases[] = {
      {{12.0, 2.0}, 0}, {{18.0, 7.0}, 0}, {{13.0, 9.0}, 0}, {{1.0, 1.0}, 1}, {{6.0, 4.0}, 1}, {{3.0, 8.5}, 1},
  };
  for (const auto& c : cases) {
    std::int32_t x = 0, y = 0;
    ExpectedPixel(region, 200, c.place, x, y);
    EXPECT_EQ(Hex(image.at(x, y)), Hex(ChunkColour(c.chunk))) << c.place.longitude << ", " << c.place.latitude;
  }
}

double Luminance(std::uint32_t colour) {
  return 0.299 * ((colour >> 16) & 0xFF) + 0.587 * ((colour >> 8) & 0xFF) + 0.114 * (colour & 0xFF);
}

RebuildCostModel Model() {
  RebuildCostModel model;
  model.stepNs = 28.0;
  model.boxTestNs = 0.874;
  model.enteredLineNs = 35.0;
  model.releasedLineNs = 6.0;
  model.clippedEdgeNs = 24.0;
  model.drawnEdgeNs = 5.24;
  model.frameBudgetMs = 0.001;
  return model;
}

TEST(LinePictureTest, CostShadesACellWithMoreEdgesDearerAndMarksTheDearest) {
  // A polyline of 60 points near (10, 10) and one of 2 points near (60, 10).
  std::vector<Place> dense;
  for (int i = 0; i < 60; ++i) {
    dense.push_back({10.0 + (i % 2) * 0.5, 10.0 + i * 0.01});
  }
  const DrawnFile coast(LineSetOf({dense, {{60.0, 10.0}, {60.5, 10.5}}}), "coast.dat", MapLayer::kCoast);
  PictureRequest request;
  request.regionGiven = true;
  request.region = GeoRegion{0.0, 80.0, 0.0, 20.0};
  request.width = 320;
  request.cost = true;
  const RebuildCostModel model = Model();
  PictureSummary summary;
  std::string error;
  const RgbImage image = DrawLinePicture({coast.picture}, request, &model, summary, error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(summary.costShown);
  // Three degrees east of each polyline, within the view's reach of 4 and
  // off the lines and the mark.
  std::int32_t x = 0, y = 0;
  ExpectedPixel(request.region, 320, {13.7, 12.5}, x, y);
  const std::uint32_t denseCell = image.at(x, y);
  ExpectedPixel(request.region, 320, {63.7, 12.5}, x, y);
  const std::uint32_t sparseCell = image.at(x, y);
  ExpectedPixel(request.region, 320, {40.0, 12.5}, x, y);
  const std::uint32_t emptyCell = image.at(x, y);
  EXPECT_GT(Luminance(denseCell), Luminance(sparseCell) + 20.0) << Hex(denseCell) << " " << Hex(sparseCell);
  EXPECT_GT(Luminance(sparseCell), Luminance(emptyCell)) << Hex(sparseCell) << " " << Hex(emptyCell);

  // The dearest cell is the model's slowest step, and it is marked.
  const RebuildStep slowest = FindSlowestRebuildStep(coast.check.polylines, coast.check.figures, model);
  EXPECT_DOUBLE_EQ(summary.dearestNs, slowest.costNs);
  EXPECT_EQ(summary.dearestLongitude, slowest.cellLongitude);
  EXPECT_EQ(summary.dearestLatitude, slowest.cellLatitude);
  EXPECT_EQ(summary.scaleTopNs, slowest.costNs);  // above the budget of 1000 ns
  bool marked = false;
  std::int32_t markX = 0, markY = 0;
  ExpectedPixel(request.region, 320, {slowest.cellLongitude, slowest.cellLatitude}, markX, markY);
  for (std::int32_t dy = -10; dy <= 10; ++dy) {
    for (std::int32_t dx = -10; dx <= 10; ++dx) {
      marked = marked || image.at(markX + dx, markY + dy) == 0xFFFFFFu;
    }
  }
  EXPECT_TRUE(marked);
}

TEST(CostColourTest, DearerIsBrighter) {
  double last = -1.0;
  for (int i = 0; i <= 100; ++i) {
    const double now = Luminance(CostColour(i / 100.0));
    EXPECT_GT(now, last) << i;
    last = now;
  }
}

TEST(CellCostGridTest, TheDearestCellIsTheModelsSlowestStep) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(-40.0, 40.0);
  const RebuildCostModel model = Model();
  for (int trial = 0; trial < 60; ++trial) {
    LineSetCheck check;
    const std::uint32_t polylines = 1 + random() % 12;
    for (std::uint32_t i = 0; i < polylines; ++i) {
      const double x = place(random);
      const double y = place(random);
      const double w = (random() % 30) * 0.5;
      check.polylines.push_back(PolylineRecord{x, y, x + w, y + w / 2, static_cast<std::uint32_t>(random() % 90)});
    }
    check.figures.segmentCount = polylines;
    check.figures.chunkCount = 1 + random() % 5;
    check.figures.chunkSize = polylines / check.figures.chunkCount;
    const CellCostGrid grid(check, model);
    ASSERT_TRUE(grid.ok());
    double dearest = 0.0;
    for (std::int64_t i = 0; i < grid.columns(); ++i) {
      for (std::int64_t j = 0; j < grid.rows(); ++j) {
        dearest = std::max(dearest, grid.CostNs(grid.firstColumn() + i, grid.firstRow() + j));
      }
    }
    const RebuildStep slowest = FindSlowestRebuildStep(check.polylines, check.figures, model);
    EXPECT_NEAR(dearest, slowest.costNs, slowest.costNs * 1e-12) << "trial " << trial;
    const double there =
        grid.CostNs(grid.ColumnOf(slowest.cellLongitude + 0.25), grid.RowOf(slowest.cellLatitude + 0.25));
    EXPECT_NEAR(there, slowest.costNs, slowest.costNs * 1e-12) << "trial " << trial;
  }
}

}  // namespace
