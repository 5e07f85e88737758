/*
 * Turns the checked files into one PNG and a line or two of report text. Each file is loaded into
 * its own line set, DrawLinePicture renders them all, and the summary it fills supplies the
 * figures printed afterwards. One error string serves both drawing and writing: while it is empty
 * the work goes on, and once set it becomes a line on standard error.
 */
#include "picture_command.h"

#include <cstdio>

#include "image_writers.h"

namespace linesetcheck {

namespace {

std::string Show(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Degrees as short as they read: 180, -22.5.
std::string Degrees(double value) {
  char text[64];
  // Six significant digits with trailing zeros dropped: 123.45678 reads 123.457.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

int WritePicture(const PictureOptions& options, const std::vector<CheckedFile>& files, const RebuildCostModel* model,
                 CheckOutput& output) {
  // Held by pointer so that growth of this vector moves no OwnedLineSet: `drawn` keeps the address
  // of what set() returns, so the sets must outlive the drawing.
  std::vector<std::unique_ptr<OwnedLineSet>> sets;
  std::vector<PictureFile> drawn;
  for (const CheckedFile& file : files) {
    sets.push_back(std::make_unique<OwnedLineSet>(file.name.c_str()));
    drawn.push_back(PictureFile{file.name, file.layer, file.check.get(), &sets.back()->set()});
  }
  PictureSummary summary;
  std::string error;
  const tolvern_host::RgbImage image = DrawLinePicture(drawn, options.request, model, summary, error);
  // A failed drawing skips the write, so the file at options.path is not touched by it.
  if (error.empty()) {
    error = tolvern_host::WritePng(options.path, image);
  }
  const std::string name = "linesetcheck: picture " + options.path;
  if (!error.empty()) {
    output.standardError += name + ": " + error + "\n";
    return kExitProblems;
  }
  const GeoRegion& region = summary.region;
  output.standardOutput += name + ": " + std::to_string(summary.width) + " x " + std::to_string(summary.height) +
                           " pixels, longitude " + Degrees(region.west) + " to " + Degrees(region.east) +
                           ", latitude " + Degrees(region.south) + " to " + Degrees(region.north) +
                           (options.request.chunks ? ", each polyline in its chunk's colour" : "") + "\n";
  if (summary.costShown) {
    const double milliseconds = summary.dearestNs / 1.0e6;
    // A region that leaves the cell out still names it, as not marked.
    std::string line = name + ": dearest view cell, " + (summary.dearestMarked ? "marked" : "outside the picture") +
                       ", at longitude " + Show(summary.dearestLongitude, 2) +
                       ", latitude " + Show(summary.dearestLatitude, 2) + ": about " + Show(milliseconds, 3) +
                       " ms for " + (files.size() == 1 ? "the file's step" : "the files' steps together");
    // A cost equal to the budget counts as within it, and a budget of 0 adds no verdict. The
    // pointer is not tested here, so costShown has to imply a model.
    if (model->frameBudgetMs > 0.0) {
      line += milliseconds > model->frameBudgetMs ? ", over" : ", within";
      line += " the frame budget of " + Show(model->frameBudgetMs, 3) + " ms";
    }
    output.standardOutput += line + "; scale 0 to " + Show(summary.scaleTopNs / 1.0e6, 3) + " ms\n";
  }
  return kExitClean;
}

}  // namespace linesetcheck
