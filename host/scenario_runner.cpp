#include "scenario_runner.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "image_writers.h"
#include "plugin_module.h"

namespace tolvern_host {

namespace {

std::string FrameFile(const std::string& folder, std::int32_t frame, const char* extension) {
  // Four digits are a minimum, not a limit: frame 7 gives frame-0007.png and frame 12345 gives
  // frame-12345.png.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.%s", static_cast<int>(frame), extension);
  return (std::filesystem::path(folder) / name).string();
}

bool WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends as they are in text; a file that did not open returns false.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  return file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
}

// The canvas size for a window: the size it was made with, when sensible.
void WindowCanvasSize(const HostWindow& window, std::int32_t& width, std::int32_t& height) {
  width = window.arguments[2];
  height = window.arguments[3];
  // One bad side replaces both: 800 by 0 becomes the default map size, not 800 by the default
  // height.
  if (width < 1 || width > 4096 || height < 1 || height > 4096) {
    width = host_abi::kMapWindowWidth;
    height = host_abi::kMapWindowHeight;
  }
}

}  // namespace

RunResult RunScenario(const RunOptions& options) {
  RunResult result;
  const Scenario& scenario = options.scenario;
  // Checked first because the rate is a divisor further down, for the frame time and the
  // animation's delay.
  if (scenario.framesPerSecond <= 0.0) {
    result.error = "the frame rate must be positive";
    return result;
  }
  if (!scenario.outputFolder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(scenario.outputFolder, ignored);
  }

  HostStandIn host(options.resourcesFolder);
  host.keepFrames(false);
  // One flag for three uses, so with a contact sheet every frame that passes outputEvery is held
  // in memory, not just the sheet's own.
  bool wantImages = !options.gifFile.empty() || !options.contactSheetFile.empty() || options.keepFrames;
  std::vector<PresentedFrame> kept;
  std::string writeError;
  // Captures by reference: kept, writeError and result are filled while the plug-in draws. Of
  // several failed frame files, the first one's error stays.
  host.onPresent([&](const PresentedFrame& frame) {
    if (options.outputEvery > 1 && frame.frameIndex % options.outputEvery != 0) {
      return;
    }
    if (!scenario.outputFolder.empty() && options.writePng) {
      std::string path = FrameFile(scenario.outputFolder, frame.frameIndex, "png");
      std::string error = WritePng(path, frame.image);
      if (error.empty()) result.writtenFiles.push_back(path); else if (writeError.empty()) writeError = error;
    }
    if (!scenario.outputFolder.empty() && options.writeRaw) {
      std::string path = FrameFile(scenario.outputFolder, frame.frameIndex, "rgba");
      std::string error = WriteRgba(path, frame.image);
      if (error.empty()) result.writtenFiles.push_back(path); else if (writeError.empty()) writeError = error;
    }
    if (wantImages) {
      kept.push_back(frame);
    }
  });

  std::optional<hostile::HostileHost> hostileHost;
  if (options.hostile.any()) hostileHost.emplace(options.hostile);
  PluginModule module;
  std::string error;
  auto load = [&] { error = module.Load(options.pluginPath, options.workingDirectory); };
  // Loading a library runs its static constructors, so a hostile environment has to be in place
  // already here, not just for the later calls.
  if (hostileHost) hostileHost->InHostEnvironment("library load", load); else load();
  if (!error.empty()) {
    result.error = error;
    if (hostileHost) result.protocolErrors = hostileHost->violations();
    return result;
  }
  const EntryPoints& entry = module.entryPoints();
  result.sdkVersion = host.callSdkVersion(entry.getSdkVersion);
  result.initPrivateResult = host.callInitPrivate(entry.initPrivate, options.referenceNumber);
  result.initResult = host.callInit(entry.init, options.initValue);
  if (options.afterInit) {
    options.afterInit(host);
  }

  std::unique_ptr<HostCanvas> canvas;
  const double frameSeconds = 1.0 / scenario.framesPerSecond;
  for (std::int32_t frame = 0; frame < scenario.frameCount; ++frame) {
    double seconds = scenario.SecondsAt(frame);
    // Position, traffic and frame time are set before the plug-in gets this frame's first event or
    // draw call, so both see the same state.
    host.setOwnPosition(scenario.PositionAt(seconds));
    std::vector<HostObject> objects;
    for (const GeoDegrees& position : scenario.TrafficAt(seconds)) {
      objects.push_back(HostObject{position});
    }
    host.setObjects(std::move(objects));
    host.setFrameTime(frameSeconds);
    host.BeginFrame(frame);

    // Events come before drawing, so their effect can show in the same frame. The whole list is
    // scanned each time, so keys need no order by frame.
    for (const KeyEvent& key : scenario.keys) {
      if (key.frame == frame) {
        host.callKeyPress(key.keyCode);
      }
    }
    for (const ClickEvent& click : scenario.clicks) {
      if (click.frame == frame) {
        // With no window open, the click goes to the last one in the list, or to reference 0 when
        // the list is empty.
        const HostWindow* open = host.openWindow();
        std::uint32_t window = open != nullptr ? open->reference
                               : host.windows().empty() ? 0u
                                                        : host.windows().back().reference;
        host.callMouseClick(window, click.x, click.y);
      }
    }
    // The host draws the map only while its window is open.
    if (const HostWindow* open = host.openWindow()) {
      std::int32_t width = 0;
      std::int32_t height = 0;
      WindowCanvasSize(*open, width, height);
      if (!canvas || canvas->width() != width || canvas->height() != height) {
        canvas = std::make_unique<HostCanvas>(width, height);
      }
      host.callDrawFrame(*canvas);
      ++result.framesDrawn;
      if (!canvas->guardsIntact()) {
        result.guardsIntact = false;
        // A new canvas has whole guards again, so one stray write is not found again on later
        // frames; guardsIntact in the result stays false.
        canvas = std::make_unique<HostCanvas>(width, height);
      }
    }
    if (options.progress) {
      options.progress(frame, scenario.frameCount);
    }
  }

  // A host shutting down closes the windows still open, so their data
  // blocks are released before the plug-in is killed.
  for (const HostWindow& window : host.windows()) {
    if (window.open) {
      host.destroyWindow(window.reference);
    }
  }
  result.killResult = host.callKill(entry.kill);
  // Unloading comes after the kill call, as entry points into the module's code.
  if (hostileHost) hostileHost->InHostEnvironment("library unload", [&] { module.Unload(); }); else module.Unload();

  result.trappedSlots = host.trappedSlots();
  result.protocolErrors = host.protocolErrors();
  if (hostileHost) {
    result.protocolErrors.insert(result.protocolErrors.end(), hostileHost->violations().begin(),
                                 hostileHost->violations().end());
  }
  result.leakedObjectLists = host.outstandingObjectLists();
  result.log = host.log();

  if (!options.logFile.empty() && !WriteText(options.logFile, RenderLog(result.log))) {
    writeError = "cannot write " + options.logFile;
  }
  if (!options.gifFile.empty() && !kept.empty()) {
    std::vector<const RgbImage*> images;
    for (const PresentedFrame& frame : kept) {
      if (frame.image.width == kept.front().image.width && frame.image.height == kept.front().image.height) {
        images.push_back(&frame.image);
      }
    }
    // Played at the frame rate whatever --every leaves out: a time-lapse.
    auto delay = static_cast<std::int32_t>(100.0 / scenario.framesPerSecond + 0.5);
    std::string gifError = WriteGif(options.gifFile, images, delay < 2 ? 2 : delay);
    if (gifError.empty()) result.writtenFiles.push_back(options.gifFile); else writeError = gifError;
  }
  if (!options.contactSheetFile.empty() && !kept.empty()) {
    std::vector<const RgbImage*> chosen;
    for (const PresentedFrame& frame : kept) {
      bool take = false;
      if (options.sheetFrames.empty()) {
        take = options.sheetEvery > 0 && frame.frameIndex % options.sheetEvery == 0;
      } else {
        for (std::int32_t wanted : options.sheetFrames) take = take || wanted == frame.frameIndex;
      }
      if (take) chosen.push_back(&frame.image);
    }
    if (chosen.empty()) {
      writeError = "no presented frame matches the contact sheet's frames";
    } else {
      std::string sheetError = WritePng(options.contactSheetFile, MakeContactSheet(chosen, options.sheetColumns, 4));
      if (sheetError.empty()) result.writtenFiles.push_back(options.contactSheetFile); else writeError = sheetError;
    }
  }
  if (options.keepFrames) {
    // Moved out last, as images and chosen above point into kept.
    result.frames = std::move(kept);
  }

  // Only one cause is named: an unused slot first, then a write outside the canvas, then an output
  // error. Protocol errors and leaked lists do not affect ok.
  if (!result.trappedSlots.empty()) {
    result.error = "the plug-in called unused service slot " + std::to_string(result.trappedSlots.front());
  } else if (!result.guardsIntact) {
    result.error = "the plug-in wrote outside the canvas";
  } else if (!writeError.empty()) {
    result.error = writeError;
  }
  result.ok = result.error.empty();
  return result;
}

}  // namespace tolvern_host
