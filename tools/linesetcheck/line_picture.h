// The checker's picture of line-set files: each file's polylines as the
// loader loads them, in the colour of its map layer (or of each polyline's
// chunk), copies shifted beyond +-180 degrees in a lighter shade; the
// globe's frame (where the picture reaches past it) and each file's extent
// dashed in a colour of their own, named in a legend; on request each cell
// of the cost model's grid of view centres shaded by the slowest rebuild
// step there, with the scale in the legend and the dearest cell marked
// where it lies on the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geodata/line_set/line_set.h"
#include "line_set_check.h"
#include "picture_frame.h"
#include "rebuild_cost.h"
#include "rgb_image.h"

namespace linesetcheck {

using linesetlayout::RebuildCostModel;

enum class MapLayer { kCoast, kRivers };

// The layer a file is drawn as when no option names one: rivers when its
// name (without the folders) holds "river", else coast.
MapLayer LayerOfFileName(const std::string& path);

// The map's own colour for the layer, 0x00RRGGBB.
std::uint32_t LayerColour(MapLayer layer);

struct PictureFile {
  std::string name;
  MapLayer layer = MapLayer::kCoast;
  const LineSetCheck* check = nullptr;  // the extent and the records the cost model weighs
  const LineSet* lines = nullptr;       // the points, as the loader loads them
};

struct PictureRequest {
  bool regionGiven = false;
  GeoRegion region;  // when given
  std::int32_t width = 2048;
  bool cost = false;    // shade the cells by the slowest step; needs a model
  bool chunks = false;  // each polyline in its chunk's colour
};

// What the picture shows, for the text report.
struct PictureSummary {
  GeoRegion region;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool costShown = false;
  double dearestNs = 0.0;         // the files' steps in view of the dearest cell, added up
  double dearestLongitude = 0.0;  // that cell's south-west corner, degrees
  double dearestLatitude = 0.0;
  bool dearestMarked = false;  // some of that cell lies on the picture, and it is marked there
  double scaleTopNs = 0.0;  // the cost at the top of the legend's scale
};

// The whole globe, widened to take in the files' extents (within +-360
// degrees of longitude), so that shifted copies show where they lie.
GeoRegion DefaultPictureRegion(const std::vector<PictureFile>& files);

// The picture; `model` is used only for request.cost, where it must be
// given. `error` is set, and nothing allocated for the picture, when it
// would have more than PictureFrame::kMostPixelsInAll pixels, or when the
// model's grid is too fine to draw.
tolvern_host::RgbImage DrawLinePicture(const std::vector<PictureFile>& files, const PictureRequest& request,
                                       const RebuildCostModel* model, PictureSummary& summary, std::string& error);

// The colour of the cost scale at `fraction` (0 cheapest, 1 dearest): dark
// purple through red and orange to pale yellow, each step brighter.
std::uint32_t CostColour(double fraction);

}  // namespace linesetcheck
