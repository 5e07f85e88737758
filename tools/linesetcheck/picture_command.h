// linesetcheck --picture: the checked files drawn into one PNG, and the
// line of the text report that says what the picture shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check_program.h"
#include "line_picture.h"

namespace linesetcheck {

struct PictureOptions {
  std::string path;  // empty: no picture
  PictureRequest request;
};

// One file that was read and checked, with the layer it is drawn as.
struct CheckedFile {
  std::string name;
  MapLayer layer = MapLayer::kCoast;
  std::unique_ptr<LineSetCheck> check;
};

// Loads each file with the plug-in's loader, draws the picture, writes it
// to options.path and adds its report line to output; kExitProblems when
// the picture cannot be made or written, else kExitClean.
int WritePicture(const PictureOptions& options, const std::vector<CheckedFile>& files, const RebuildCostModel* model,
                 CheckOutput& output);

}  // namespace linesetcheck
