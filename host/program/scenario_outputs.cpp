/*
 * Turns presented frames into files in two stages. While the flight runs, each frame that passes
 * the outputEvery filter is written at once as PNG or raw RGBA, as asked, and copied into kept_ if
 * something later needs its pixels. After the last frame, Finish writes the call log and builds
 * the animation and the contact sheet from kept_, so it must run before TakeFrames moves those
 * frames out. Problems collect in error_ and warnings_ rather than stopping the run.
 */
#include "scenario_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "image_writers.h"

namespace tolvern_host {

namespace {

// Digits of the largest frame number, at least 4, so that frame files sort
// by name in frame order however long the flight.
std::size_t FrameNumberWidth(std::int32_t frameCount) {
  // With 12000 frames the largest number is 11999, so five digits; a count of 0 is treated as
  // frame 0 and still gives the minimum of 4.
  return std::max<std::size_t>(4, std::to_string(std::max(frameCount - 1, 0)).size());
}

// "0, 5, 10" for the frames.
std::string FrameList(const std::vector<std::int32_t>& frames) {
  std::string text;
  for (std::int32_t frame : frames) {
    text += (text.empty() ? "" : ", ") + std::to_string(frame);
  }
  return text;
}

}  // namespace

std::vector<std::string> PanelLabel(const PresentedFrame& frame) {
  char position[64];
  // The sign moves into the letter, so -5.2 degrees of longitude prints as 5.20W; zero counts as N
  // or E.
  std::snprintf(position, sizeof position, "%.2f%c %.2f%c", std::fabs(frame.position.latitude),
                frame.position.latitude < 0.0 ? 'S' : 'N', std::fabs(frame.position.longitude),
                frame.position.longitude < 0.0 ? 'W' : 'E');
  std::vector<std::string> lines = {"frame " + std::to_string(frame.frameIndex), position};
  if (!frame.caption.empty()) {
    lines.push_back(frame.caption);
  }
  return lines;
}

ScenarioOutputs::ScenarioOutputs(const RunOptions& options) : options_(options) {
  // The animation and the caller want every frame; the contact sheet only
  // its own, so a long flight for a sheet keeps a few frames, not all.
  keepImages_ = !options.gifFile.empty() || options.keepFrames;
  if (!options.scenario.outputFolder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(options.scenario.outputFolder, ignored);
  }
}

std::string ScenarioOutputs::FrameFile(std::int32_t frame, const char* extension) const {
  std::string number = std::to_string(frame);
  const std::size_t width = FrameNumberWidth(options_.scenario.frameCount);
  if (number.size() < width) {
    number.insert(0, width - number.size(), '0');
  }
  return (std::filesystem::path(options_.scenario.outputFolder) / ("frame-" + number + "." + extension)).string();
}

void ScenarioOutputs::Written(const std::string& path, const std::string& error) {
  if (error.empty()) {
    written_.push_back(path);
  } else if (error_.empty()) {
    error_ = error;
  }
}

void ScenarioOutputs::Present(const PresentedFrame& frame) {
  // With outputEvery 5, frames 0, 5 and 10 pass and 7 is dropped; the first test also keeps a zero
  // from reaching the modulo.
  if (options_.outputEvery > 1 && frame.frameIndex % options_.outputEvery != 0) {
    return;
  }
  const std::string& folder = options_.scenario.outputFolder;
  if (!folder.empty() && options_.writePng) {
    std::string path = FrameFile(frame.frameIndex, "png");
    Written(path, WritePng(path, frame.image));
  }
  if (!folder.empty() && options_.writeRaw) {
    std::string path = FrameFile(frame.frameIndex, "rgba");
    Written(path, WriteRgba(path, frame.image));
  }
  // Tracked apart from kept_, which may stay empty when the sheet wants none of the frames: Finish
  // then reports that instead of saying nothing.
  presentedAny_ = true;
  if (keepImages_ || SheetWants(frame.frameIndex)) {
    kept_.push_back(frame);
  }
}

bool ScenarioOutputs::SheetWants(std::int32_t frameIndex) const {
  if (options_.contactSheetFile.empty()) {
    return false;
  }
  if (options_.sheetFrames.empty()) {
    // A sheetEvery of 10 picks 0, 10, 20; zero or less picks none and is never used as a divisor.
    return options_.sheetEvery > 0 && frameIndex % options_.sheetEvery == 0;
  }
  for (std::int32_t wanted : options_.sheetFrames) {
    if (wanted == frameIndex) {
      return true;
    }
  }
  return false;
}

void ScenarioOutputs::Finish(const std::vector<CallRecord>& log) {
  if (!options_.logFile.empty()) {
    const std::string text = RenderLog(log);
    std::string logError = WriteFileBytes(options_.logFile, text.data(), text.size());
    if (!logError.empty()) {
      error_ = logError;
    }
  }
  if (!options_.gifFile.empty() && !kept_.empty()) {
    std::vector<const RgbImage*> images;
    for (const PresentedFrame& frame : kept_) {
      // Frames whose size differs from the first kept one are left out, so the animation has a
      // single size.
      if (frame.image.width == kept_.front().image.width && frame.image.height == kept_.front().image.height) {
        images.push_back(&frame.image);
      }
    }
    // Played at the frame rate whatever --every leaves out: a time-lapse.
    auto delay = static_cast<std::int32_t>(100.0 / options_.scenario.framesPerSecond + 0.5);
    // GIF delays count hundredths of a second: 30 frames a second gives 3.83, cut to 3, and 100
    // gives 1, raised to the floor of 2.
    std::string gifError = WriteGif(options_.gifFile, images, delay < 2 ? 2 : delay);
    if (gifError.empty()) {
      written_.push_back(options_.gifFile);
    } else {
      error_ = gifError;
    }
  }
  if (!options_.contactSheetFile.empty() && presentedAny_) {
    std::vector<SheetPanel> chosen;
    for (const PresentedFrame& frame : kept_) {
      // kept_ may hold more than the sheet's frames for the animation's sake, so the choice is
      // made again here. The panels point into kept_, which must not change until the sheet is
      // written.
      if (SheetWants(frame.frameIndex)) {
        chosen.push_back(SheetPanel{&frame.image, PanelLabel(frame)});
      }
    }
    std::vector<std::int32_t> missing;
    for (std::int32_t wanted : options_.sheetFrames) {
      bool found = false;
      for (const PresentedFrame& frame : kept_) {
        found = found || frame.frameIndex == wanted;
      }
      if (!found) {
        missing.push_back(wanted);
      }
    }
    // Asking for frames 0 and 7 with outputEvery 5 warns about 7 if frame 0 was presented; when no
    // frame at all matches, the error below covers it.
    if (!missing.empty() && !chosen.empty()) {
      const std::string every =
          options_.outputEvery > 1 ? "one in " + std::to_string(options_.outputEvery) + " of " : "";
      warnings_.push_back("the contact sheet leaves out frame" + std::string(missing.size() == 1 ? " " : "s ") +
                          FrameList(missing) + ": not among the frames written (" + every + "frames 0 to " +
                          std::to_string(options_.scenario.frameCount - 1) + ", while the map was open)");
    }
    if (chosen.empty()) {
      error_ = "no presented frame matches the contact sheet's frames";
    } else {
      BitmapFont font;
      const std::string fontError = font.LoadFile(options_.resourcesFolder + "/FTTINY7.RAW");
      if (!fontError.empty()) {
        warnings_.push_back("the contact sheet has no labels: " + fontError);
      }
      std::string sheetError =
          WritePng(options_.contactSheetFile, MakeLabelledContactSheet(chosen, options_.sheetColumns, 4, &font));
      if (sheetError.empty()) {
        written_.push_back(options_.contactSheetFile);
      } else {
        error_ = sheetError;
      }
    }
  }
}

}  // namespace tolvern_host
