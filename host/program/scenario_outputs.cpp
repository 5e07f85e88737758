#include "scenario_outputs.h"

#include <cstdio>
#include <filesystem>

#include "file_bytes.h"
#include "image_writers.h"

namespace tolvern_host {

namespace {

std::string FrameFile(const std::string& folder, std::int32_t frame, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.%s", static_cast<int>(frame), extension);
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

ScenarioOutputs::ScenarioOutputs(const RunOptions& options) : options_(options) {
  // The animation and the caller want every frame; the contact sheet only
  // its own, so a long flight for a sheet keeps a few frames, not all.
  keepImages_ = !options.gifFile.empty() || options.keepFrames;
  if (!options.scenario.outputFolder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(options.scenario.outputFolder, ignored);
  }
}

void ScenarioOutputs::Written(const std::string& path, const std::string& error) {
  if (error.empty()) {
    written_.push_back(path);
  } else if (error_.empty()) {
    error_ = error;
  }
}

void ScenarioOutputs::Present(const PresentedFrame& frame) {
  if (options_.outputEvery > 1 && frame.frameIndex % options_.outputEvery != 0) {
    return;
  }
  const std::string& folder = options_.scenario.outputFolder;
  if (!folder.empty() && options_.writePng) {
    std::string path = FrameFile(folder, frame.frameIndex, "png");
    Written(path, WritePng(path, frame.image));
  }
  if (!folder.empty() && options_.writeRaw) {
    std::string path = FrameFile(folder, frame.frameIndex, "rgba");
    Written(path, WriteRgba(path, frame.image));
  }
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
      if (frame.image.width == kept_.front().image.width && frame.image.height == kept_.front().image.height) {
        images.push_back(&frame.image);
      }
    }
    // Played at the frame rate whatever --every leaves out: a time-lapse.
    auto delay = static_cast<std::int32_t>(100.0 / options_.scenario.framesPerSecond + 0.5);
    std::string gifError = WriteGif(options_.gifFile, images, delay < 2 ? 2 : delay);
    if (gifError.empty()) {
      written_.push_back(options_.gifFile);
    } else {
      error_ = gifError;
    }
  }
  if (!options_.contactSheetFile.empty() && presentedAny_) {
    std::vector<const RgbImage*> chosen;
    for (const PresentedFrame& frame : kept_) {
      if (SheetWants(frame.frameIndex)) {
        chosen.push_back(&frame.image);
      }
    }
    if (chosen.empty()) {
      error_ = "no presented frame matches the contact sheet's frames";
    } else {
      std::string sheetError = WritePng(options_.contactSheetFile, MakeContactSheet(chosen, options_.sheetColumns, 4));
      if (sheetError.empty()) {
        written_.push_back(options_.contactSheetFile);
      } else {
        error_ = sheetError;
      }
    }
  }
}

}  // namespace tolvern_host
