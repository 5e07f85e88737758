// The checker's picture, pixel by pixel on small fixtures: every vertex of
// a polyline at its projected pixel in its layer's colour (so a projection
// with longitude and latitude swapped fails), shifted copies lighter, the
// globe's frame and the extents dashed in a colour no line has and named in
// the legend, chunks in colours of their own, the cost map dearer where a
// cell's views hold more edges, the dearest cell marked where it lies (off
// the diagonal, so that a mark with its coordinates swapped fails) and
// nowhere when the region leaves it out, and the bounds of regions and
// picture sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cell_cost_grid.h"
#include "check_fixtures.h"
#include "legend_text.h"
#include "line_picture.h"
#include "picture_command.h"
#include "polyline_drawing.h"
#include "rebuild_cost.h"

namespace linesetcheck {

using linesetlayout::RebuildStep;
using linesetlayout::ViewCells;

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
  model.drawnLineNs = 1.9;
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

// Where `text` is drawn in `colour` at scale `scale` somewhere on `image`:
// every pixel the font sets for it is that colour there.
bool ShowsText(const RgbImage& image, const std::string& text, std::int32_t scale, std::uint32_t colour) {
  RgbImage stamp(LegendTextWidth(text, scale), LegendTextHeight(scale), 0u);
  DrawLegendText(stamp, 0, 0, text, scale, 1u);
  std::vector<std::pair<std::int32_t, std::int32_t>> lit;
  for (std::int32_t y = 0; y < stamp.height; ++y) {
    for (std::int32_t x = 0; x < stamp.width; ++x) {
      if (stamp.at(x, y) == 1u) {
        lit.emplace_back(x, y);
      }
    }
  }
  for (std::int32_t top = 0; top + stamp.height <= image.height; ++top) {
    for (std::int32_t left = 0; left + stamp.width <= image.width; ++left) {
      bool all = !lit.empty();
      for (std::size_t k = 0; k < lit.size() && all; ++k) {
        all = image.at(left + lit[k].first, top + lit[k].second) == colour;
      }
      if (all) {
        return true;
      }
    }
  }
  return false;
}

// The runs of `colour` and of other colours along a line of pixels.
struct Runs {
  std::vector<std::int32_t> on;
  std::vector<std::int32_t> off;
};

Runs RunsOf(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
  Runs runs;
  for (std::size_t k = 0; k < pixels.size();) {
    const bool on = pixels[k] == colour;
    std::size_t end = k;
    while (end < pixels.size() && (pixels[end] == colour) == on) {
      ++end;
    }
    (on ? runs.on : runs.off).push_back(static_cast<std::int32_t>(end - k));
    k = end;
  }
  return runs;
}

TEST(LinePictureTest, FrameAndExtentsAreDashedInAColourNoLineHasAndNamedInTheLegend) {
  // A line set reaching past 180 (a copy), drawn on a region past the
  // globe's east edge, so that both the frame and the extent show.
  const DrawnFile coast(LineSetOf({{{150.0, -30.0}, {170.0, -10.0}}, {{181.0, -20.0}, {184.0, -12.0}}}), "coast.dat",
                        MapLayer::kCoast);
  const GeoRegion region{140.0, 200.0, -40.0, 0.0};
  const RgbImage image = Draw({coast.picture}, region, 600);
  ASSERT_EQ(image.height, 400);
  const auto column = [&](double longitude, double south, double north) {
    std::int32_t x = 0, top = 0, bottom = 0;
    ExpectedPixel(region, 600, {longitude, north}, x, top);
    ExpectedPixel(region, 600, {longitude, south}, x, bottom);
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = top; y <= bottom; ++y) {
      pixels.push_back(image.at(x, y));
    }
    return pixels;
  };
  const auto row = [&](double latitude, double west, double east) {
    std::int32_t y = 0, left = 0, right = 0;
    ExpectedPixel(region, 600, {west, latitude}, left, y);
    ExpectedPixel(region, 600, {east, latitude}, right, y);
    std::vector<std::uint32_t> pixels;
    for (std::int32_t x = left; x <= right; ++x) {
      pixels.push_back(image.at(x, y));
    }
    return pixels;
  };
  // The frame at 180 between the lines' latitudes and the extent's north
  // edge, away from every line and from the legend at the bottom.
  const std::vector<std::uint32_t> frame = column(180.0, -25.0, -2.0);
  const std::vector<std::uint32_t> extent = row(-10.0, 152.0, 168.0);
  ASSERT_FALSE(frame.empty());
  const std::uint32_t outline = frame[frame.size() / 2] != 0u ? frame[frame.size() / 2] : frame[frame.size() / 2 + 6];
  ASSERT_NE(outline, 0u);
  const struct {
    const char* what;
    const std::vector<std::uint32_t>& pixels;
  } outlines[] = {{"the globe's frame at 180", frame}, {"the extent's north edge", extent}};
  for (const auto& o : outlines) {
    const Runs runs = RunsOf(o.pixels, outline);
    // Dashed: several runs of the colour with background between them.
    EXPECT_GE(runs.on.size(), 3U) << o.what;
    EXPECT_GE(runs.off.size(), 3U) << o.what;
    for (const std::uint32_t pixel : o.pixels) {
      EXPECT_TRUE(pixel == outline || pixel == 0u) << o.what << ": " << Hex(pixel);
    }
  }
  // The frame and the extent are told apart by their dashes.
  const Runs frameRuns = RunsOf(frame, outline);
  const Runs extentRuns = RunsOf(extent, outline);
  ASSERT_FALSE(frameRuns.on.empty() || extentRuns.on.empty());
  EXPECT_NE(*std::max_element(frameRuns.on.begin(), frameRuns.on.end()),
            *std::max_element(extentRuns.on.begin(), extentRuns.on.end()));
  // No line of data, nor a cost shade, comes near the colour.
  const auto distance = [](std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
    }
    return most;
  };
  std::vector<std::uint32_t> dataColours;
  for (const MapLayer layer : {MapLayer::kCoast, MapLayer::kRivers}) {
    dataColours.push_back(LayerColour(layer));
    dataColours.push_back(Lighter(LayerColour(layer)));
  }
  for (std::uint32_t chunk = 0; chunk < 2000; ++chunk) {
    dataColours.push_back(ChunkColour(chunk));
    dataColours.push_back(Lighter(ChunkColour(chunk)));
  }
  for (int i = 0; i <= 1000; ++i) {
    dataColours.push_back(CostColour(i / 1000.0));
  }
  for (const std::uint32_t colour : dataColours) {
    EXPECT_GE(distance(colour, outline), 30) << Hex(colour) << " beside " << Hex(outline);
  }
  // The legend names both, each beside a sample in the outline's colour.
  EXPECT_TRUE(ShowsText(image, "globe frame at -180 and 180", 1, 0xE0E0E0u));
  EXPECT_TRUE(ShowsText(image, "extent of the file", 1, 0xE0E0E0u));

  // Inside the globe there is no frame to name.
  const RgbImage inside = Draw({coast.picture}, GeoRegion{140.0, 180.0, -40.0, 0.0}, 400);
  EXPECT_FALSE(ShowsText(inside, "globe frame at -180 and 180", 1, 0xE0E0E0u));
  EXPECT_TRUE(ShowsText(inside, "extent of the file", 1, 0xE0E0E0u));
}

TEST(LinePictureTest, RegionsBeyondTheGlobesCopiesAreRefused) {
  // clang-format off
  const struct {
    const char* text;
    bool taken;
  } cases[] = {
      {"-180/180/-90/90", true},     // the globe
      {"-360/360/-90/90", true},     // the globe and a copy either side
      {"165/200/-30/0", true},       // across 180
      {"-1e308/1e308/-90/90", false},  // longitudes no picture can spread
      {"-361/0/0/10", false},        // past the copies, west
      {"0/360.5/0/10", false},       // and east
      {"0/10/-90.5/0", false},       // latitudes off the globe
      {"0/10/0/1e308", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    GeoRegion region;
    std::string error;
    EXPECT_EQ(ParseRegion(c.text, region, error), c.taken) << c.text << ": " << error;
    if (!c.taken) {
      EXPECT_NE(error.find("within -360 to 360"), std::string::npos) << error;
    }
  }
}

TEST(LinePictureTest, APictureOfMorePixelsThanItsBoundIsRefusedBeforeItIsMade) {
  const DrawnFile coast(LineSetOf({{std::begin(kCoastPoints), std::end(kCoastPoints)}}), "coast.dat",
                        MapLayer::kCoast);
  // clang-format off
  const struct {
    GeoRegion region;
    std::int32_t width;
    std::int64_t pixels;
  } cases[] = {
      {{0.0, 10.0, 0.0, 10.0}, 16384, 16384LL * 16384},  // the widest allowed, square
      {{-180.0, 180.0, -90.0, 90.0}, 16384, 16384LL * 8192},
      {{0.0, 10.0, 0.0, 10.0}, 5793, 5793LL * 5793},   // just over the bound
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_GT(c.pixels, PictureFrame::kMostPixelsInAll);
    PictureRequest request;
    request.regionGiven = true;
    request.region = c.region;
    request.width = c.width;
    PictureSummary summary;
    std::string error;
    const RgbImage image = DrawLinePicture({coast.picture}, request, nullptr, summary, error);
    EXPECT_NE(error.find("more than the 32 Mi pixels a picture may have"), std::string::npos) << error;
    EXPECT_TRUE(image.pixels.empty());
  }
  // The bound in all is within what either side allows.
  EXPECT_LT(PictureFrame::kMostPixelsInAll, std::int64_t{PictureFrame::kMostPixels} * PictureFrame::kMostPixels);
  EXPECT_EQ(PictureFrame(GeoRegion{-180.0, 180.0, -90.0, 90.0}, 8192).pixels(), PictureFrame::kMostPixelsInAll);
}

TEST(LinePictureTest, TheDearestCellIsMarkedWhereItLiesAndNowhereElse) {
  // A dense polyline near (30, 8), far off the diagonal: a mark drawn with
  // longitude and latitude swapped would lie near (8, 30).
  std::vector<Place> dense;
  for (int i = 0; i < 60; ++i) {
    dense.push_back({30.0 + (i % 2) * 0.5, 8.0 + i * 0.01});
  }
  const DrawnFile coast(LineSetOf({dense, {{60.0, 12.0}, {60.5, 12.5}}}), "coast.dat", MapLayer::kCoast);
  RebuildCostModel model = Model();
  model.frameBudgetMs = 0.0;  // no budget mark in the legend: the cell's mark is the only white
  const RebuildStep slowest = FindSlowestRebuildStep(coast.check.polylines, coast.check.figures, model);
  ASSERT_TRUE(slowest.inView);
  ASSERT_GT(std::abs(slowest.cellLongitude - slowest.cellLatitude), 10.0);
  const Place middle{slowest.cellLongitude + model.gridCellDeg / 2, slowest.cellLatitude + model.gridCellDeg / 2};
  // clang-format off
  const struct {
    const char* what;
    GeoRegion region;
    bool marked;
  } cases[] = {
      {"a region around the cell", {0.0, 80.0, 0.0, 40.0}, true},
      {"a region with the cell at its west edge", {middle.longitude, 80.0, 0.0, 40.0}, true},
      {"a region east of the cell", {40.0, 80.0, 0.0, 40.0}, false},
      {"a region north of the cell", {0.0, 80.0, 20.0, 40.0}, false},
      {"a region just south-west of the cell", {0.0, slowest.cellLongitude - 0.01, 0.0,
                                                 slowest.cellLatitude - 0.01}, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    PictureRequest request;
    request.regionGiven = true;
    request.region = c.region;
    request.width = 400;
    request.cost = true;
    PictureSummary summary;
    std::string error;
    const RgbImage image = DrawLinePicture({coast.picture}, request, &model, summary, error);
    ASSERT_EQ(error, "") << c.what;
    EXPECT_EQ(summary.dearestMarked, c.marked) << c.what;
    EXPECT_EQ(summary.dearestLongitude, slowest.cellLongitude) << c.what;
    EXPECT_EQ(summary.dearestLatitude, slowest.cellLatitude) << c.what;
    // Every white pixel is the mark's, around the cell's middle.
    const double perDegree = image.width / (c.region.east - c.region.west);
    const double cellX = (middle.longitude - c.region.west) * perDegree;
    const double cellY = (c.region.north - middle.latitude) * perDegree;
    const double reach = std::max(7.0 + 3.0, model.gridCellDeg * perDegree / 2 + 3.0);
    std::size_t white = 0;
    for (std::int32_t y = 0; y < image.height; ++y) {
      for (std::int32_t x = 0; x < image.width; ++x) {
        if (image.at(x, y) == 0xFFFFFFu) {
          ++white;
          EXPECT_LE(std::abs(x + 0.5 - cellX), reach) << c.what << ": a white pixel at " << x << ", " << y;
          EXPECT_LE(std::abs(y + 0.5 - cellY), reach) << c.what << ": a white pixel at " << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(white > 0, c.marked) << c.what << ": " << white << " white pixels";
  }
}

TEST(LinePictureTest, TheReportSaysWhetherTheDearestCellIsMarked) {
  const std::string text = LineSetOf({{{30.0, 8.0}, {30.5, 8.2}, {30.0, 8.4}}});
  const TextFile file(text, "coast.dat");
  std::vector<CheckedFile> files;
  files.push_back(CheckedFile{file.path(), MapLayer::kCoast, std::make_unique<LineSetCheck>(Check(text))});
  const RebuildCostModel model = Model();
  // clang-format off
  const struct {
    const char* region;
    const char* said;
  } cases[] = {
      {"0/80/0/40", "dearest view cell, marked, at longitude"},
      {"40/80/0/40", "dearest view cell, outside the picture, at longitude"},
  };
  // clang-format on
  for (const auto& c : cases) {
    PictureOptions options;
    options.path = file.path() + ".png";
    options.request.regionGiven = true;
    std::string error;
    ASSERT_TRUE(ParseRegion(c.region, options.request.region, error)) << error;
    options.request.width = 200;
    options.request.cost = true;
    CheckOutput output;
    EXPECT_EQ(WritePicture(options, files, &model, output), kExitClean) << output.standardError;
    EXPECT_NE(output.standardOutput.find(c.said), std::string::npos) << output.standardOutput;
    std::remove(options.path.c_str());
  }
}

TEST(PolylineDrawingTest, ASegmentRunsFromTheFloorOfOneEndToTheFloorOfTheOther) {
  // Ends anywhere on a picture of 64 x 32 pixels, on pixel edges and on
  // its east and south edges among them; each drawn alone on black.
  const GeoRegion region{0.0, 64.0, 0.0, 32.0};
  const PictureFrame frame(region, 64);
  ASSERT_EQ(frame.height(), 32);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> whole(0, 64 * 4);
  const auto place = [&](double most) {
    // Quarters of a pixel, so that ends on a pixel's edge come often.
    return std::min(most, whole(random) * 0.25 + (random() % 3 == 0 ? 1e-9 : 0.0));
  };
  for (int trial = 0; trial < 3000; ++trial) {
    const GeoPoint a{place(64.0), place(32.0)};
    const GeoPoint b{place(64.0), place(32.0)};
    RgbImage image(64, 32, 0u);
    DrawGeoSegment(image, frame, a, b, 1u);
    // Pixel (i, j) covers [i, i + 1) x [j, j + 1) from the top-left; the
    // east and south edges belong to the last column and row.
    const auto pixelOf = [](double value, int size) {
      return std::min(static_cast<int>(std::floor(value)), size - 1);
    };
    const int ax = pixelOf(a.x, 64), ay = pixelOf(32.0 - a.y, 32);
    const int bx = pixelOf(b.x, 64), by = pixelOf(32.0 - b.y, 32);
    EXPECT_EQ(image.at(ax, ay), 1u) << trial;
    EXPECT_EQ(image.at(bx, by), 1u) << trial;
    // One pixel a step along the longer axis, each within a pixel of the
    // line between the end pixels.
    std::size_t drawn = 0;
    const double length = std::hypot(bx - ax, by - ay);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (image.at(x, y) != 1u) {
          continue;
        }
        ++drawn;
        const double off = length == 0.0 ? std::hypot(x - ax, y - ay)
                                         : std::abs((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / length;
        EXPECT_LE(off, 1.0) << trial << ": pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(drawn, static_cast<std::size_t>(std::max(std::abs(bx - ax), std::abs(by - ay)) + 1)) << trial;
  }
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

// Polylines scattered over the globe, a few to a chunk: each chunk's lines
// lie far apart, the case where summing a chunk's work over the box of all
// its cells visits nearly the whole grid once per chunk.
// `spread` of 1 scatters them over the globe; smaller keeps them around
// (0, 0), where a chunk's box is smaller than its lines' cells one by one.
LineSetCheck ScatteredChunks(std::uint32_t polylines, std::uint32_t chunks, std::uint32_t seed, double spread = 1.0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> longitude(-180.0 * spread, 179.0 * spread);
  std::uniform_real_distribution<double> latitude(-89.0 * spread, 88.0 * spread);
  LineSetCheck check;
  for (std::uint32_t i = 0; i < polylines; ++i) {
    const double x = longitude(random);
    const double y = latitude(random);
    check.polylines.push_back(PolylineRecord{x, y, x + 0.5, y + 0.5, 2 + static_cast<std::uint32_t>(random() % 40)});
  }
  check.figures.segmentCount = polylines;
  check.figures.chunkCount = chunks;
  check.figures.chunkSize = polylines / chunks;
  return check;
}

TEST(CellCostGridTest, EveryCellOfScatteredChunksIsTheSlowestStepInIt) {
  // Coarse cells keep the reference, every chunk's step in every cell,
  // quick. Each step draws the chunks scanned so far, so a cell's drawing
  // grows from step to step; where box tests are dear, a step of more
  // polylines than a later one (a header's chunk size leaving the last
  // chunk fewer) or a last chunk with the remainder can be the slowest
  // where the chunk holds nothing in view.
  const struct {
    std::uint32_t chunks;
    std::uint32_t chunkSize;  // 0: 40 / chunks, as the layout makes it
    double boxTestNs;
  } cases[] = {
      // clang-format off
      {1, 0, 0.874},
      {6, 0, 0.874},
      {20, 0, 0.874},
      {6, 0, 2000.0},   // chunks of 6, the last of 10
      {4, 12, 2000.0},  // chunks of 12, the last of 4
      // clang-format on
  };
  for (const double spread : {1.0, 0.1}) {
    for (const auto& layout : cases) {
      RebuildCostModel model = Model();
      model.gridCellDeg = 6.0;
      model.boxTestNs = layout.boxTestNs;
      const std::uint32_t chunks = layout.chunks;
      LineSetCheck check = ScatteredChunks(40, chunks, chunks, spread);
      if (layout.chunkSize != 0) {
        check.figures.chunkSize = layout.chunkSize;
      }
      const CellCostGrid grid(check, model);
      ASSERT_TRUE(grid.ok());
      for (std::int64_t i = 0; i < grid.columns(); ++i) {
        for (std::int64_t j = 0; j < grid.rows(); ++j) {
          const std::int64_t column = grid.firstColumn() + i;
          const std::int64_t row = grid.firstRow() + j;
          double slowest = 0.0;
          for (std::uint32_t c = 0; c < chunks; ++c) {
            slowest = std::max(slowest, StepInCell(check.polylines, check.figures, model, c, column, row).costNs);
          }
          ASSERT_NEAR(grid.CostNs(column, row), slowest, slowest * 1e-12)
              << "spread " << spread << ", " << chunks << " chunks, cell " << column << ", " << row;
        }
      }
    }
  }
}

TEST(CellCostGridTest, ManyScatteredChunksCostTheirLinesCellsNotTheGlobesEach) {
  const RebuildCostModel model = Model();
  const LineSetCheck check = ScatteredChunks(2000, 1000, 3);
  double linesCells = 0.0;
  for (const PolylineRecord& polyline : check.polylines) {
    const ViewCells cells = CellsOf(polyline, model);
    linesCells += static_cast<double>(cells.columns.last - cells.columns.first + 1) *
                  static_cast<double>(cells.rows.last - cells.rows.first + 1);
  }
  const CellCostGrid grid(check, model);
  ASSERT_TRUE(grid.ok());
  const double gridCells = static_cast<double>(grid.columns()) * static_cast<double>(grid.rows());
  // The thousand chunks' boxes would be about a third of the globe each.
  ASSERT_LT(linesCells * 100.0, gridCells * 1000.0);
  EXPECT_LE(static_cast<double>(grid.cellsVisited()), linesCells);
  // And one chunk of them all is summed over the grid once.
  LineSetCheck oneChunk = check;
  oneChunk.figures.chunkCount = 1;
  oneChunk.figures.chunkSize = 2000;
  EXPECT_LE(static_cast<double>(CellCostGrid(oneChunk, model).cellsVisited()), gridCells);
}

}  // namespace

}  // namespace linesetcheck
