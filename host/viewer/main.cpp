// tolvern-viewer: the host stand-in with a window. Shows the plug-in's map
// canvas scaled up beside a status panel, passes keys and clicks to the
// plug-in as the host does, and flies the own vehicle by the arrow keys in
// real time.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "display_check.h"
#include "image_writers.h"
#include "platform.h"
#include "program_guard.h"
#include "viewer_frame.h"
#include "viewer_options.h"
#include "viewer_script.h"
#include "viewer_session.h"
#include "world_data_check.h"

namespace {

using namespace tolvern_host;
using namespace tolvern_host::viewer;

constexpr char kWindowTitle[] = "tolvern-viewer";
constexpr double kFpsSmoothing = 0.1;  // weight of the newest frame in the shown rate

// This program's own messages: standard output, unless the plug-in's trace
// lines were sent elsewhere with --trace, then standard error.
std::FILE* gOut = stdout;

// Flushed at once, so a message shows up promptly even when the stream goes to a pipe or a file.
void Say(const std::string& text) {
  std::fprintf(gOut, "%s\n", text.c_str());
  std::fflush(gOut);
}

// The host's key codes for letters are the upper-case ASCII codes, whatever
// the shift state: the x key gives 88 ("X").
std::int32_t HostKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<std::int32_t>('A' + (key - SDLK_a));
  }
  // Zero means the key is not one for the plug-in, and HandleKey then tries it as a viewer key.
  return 0;
}

// Owns the window, its renderer and one streaming texture. Show may be called only after Open has
// returned an empty string, and the object has to be destroyed before SDL_Quit.
class Window {
 public:
  ~Window() {
    // Released in the reverse order of creation, because the texture belongs to the renderer and
    // the renderer to the window. The null checks cover an Open that failed halfway.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  // Returns an empty string on success, else a message with SDL's reason. Whatever was created
  // before a failure stays in the members for the destructor.
  std::string Open(std::int32_t scale) {
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kFrameWidth * scale,
                               kFrameHeight * scale, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
      return std::string("cannot open a window: ") + SDL_GetError();
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // When SDL can give no renderer of its own choice, software drawing is tried before giving up.
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
      return std::string("cannot draw in the window: ") + SDL_GetError();
    }
    // 0x00RRGGBB words, as the stand-in's pictures hold them.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
    // The texture has the unscaled frame size whatever the scale is; the enlarging happens in
    // Show.
    if (texture_ == nullptr) {
      return std::string("cannot make the window's picture: ") + SDL_GetError();
    }
    return {};
  }

  void Show(const RgbImage& frame) {
    // The null rectangle updates the whole texture, so the frame must be kFrameWidth by
    // kFrameHeight. The last argument is the row length in bytes, four for each pixel.
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    SDL_RenderClear(renderer_);
    // Two null rectangles stretch the whole texture over the whole window.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  std::uint32_t id() const { return SDL_GetWindowID(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Saves the plug-in's last map picture as the next free map-NNNN.png.
void SaveMapPicture(const ViewerSession& session, const std::string& folder) {
  if (!session.mapOpen() || session.lastPresented().width == 0) {
    Say("map window closed: no picture saved");
    return;
  }
  // The lowest free number wins: with 0001 and 0002 taken the picture becomes map-0003.png, and a
  // gap left by a deleted file is filled again. Existing pictures are skipped, not overwritten,
  // and the search ends after 9999.
  for (int number = 1; number < 10000; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "map-%04d.png", number);
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) {
      continue;
    }
    std::string error = WritePng(path.string(), session.lastPresented());
    Say(error.empty() ? "saved " + path.string() : "tolvern-viewer: " + error);
    return;
  }
  std::fprintf(stderr, "tolvern-viewer: no free picture name in %s\n", folder.c_str());
}

// Turns a script step into the window system's events, so that it reaches
// the same handling as a person's input.
void PushScriptStep(const ScriptStep& step, std::uint32_t windowId, std::int32_t scale) {
  // Zeroed so that fields not set below hold 0. Among them is the key's repeat count, which makes
  // HandleKey take a scripted key as a fresh press.
  SDL_Event event{};
  switch (step.kind) {
    case ScriptStep::Kind::Wait:
      return;
    case ScriptStep::Kind::Quit:
      event.type = SDL_QUIT;
      SDL_PushEvent(&event);
      return;
    case ScriptStep::Kind::Key: {
      // Run has already refused scripts with names SDL does not know.
      SDL_Keycode key = SDL_GetKeyFromName(step.keyName.c_str());
      event.key.windowID = windowId;
      event.key.keysym.sym = key;
      event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
      event.type = SDL_KEYDOWN;
      event.key.state = SDL_PRESSED;
      SDL_PushEvent(&event);
      event.type = SDL_KEYUP;
      event.key.state = SDL_RELEASED;
      SDL_PushEvent(&event);
      return;
    }
    case ScriptStep::Kind::Click:
      // At scale 3, canvas x 10 becomes window x 10 * 3 + 1 = 31, which HandleEvents divides back
      // to 10.
      event.button.windowID = windowId;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.clicks = 1;
      // The middle of the window pixels that show the canvas pixel.
      event.button.x = step.x * scale + scale / 2;
      event.button.y = step.y * scale + scale / 2;
      event.type = SDL_MOUSEBUTTONDOWN;
      event.button.state = SDL_PRESSED;
      SDL_PushEvent(&event);
      event.type = SDL_MOUSEBUTTONUP;
      event.button.state = SDL_RELEASED;
      SDL_PushEvent(&event);
      return;
  }
}

// Requests set while events are handled and acted on by Fly afterwards. Several picture requests
// in one pass give a single picture, and a quit still lets the current frame finish.
struct Controls {
  bool quit = false;
  bool savePicture = false;
};

// A letter goes to the plug-in and returns early, so it never reaches the viewer's own keys below.
// P does both: the plug-in gets the press and a picture is asked for.
void HandleKey(const SDL_KeyboardEvent& key, ViewerSession& session, Controls& controls) {
  SDL_Keycode sym = key.keysym.sym;
  std::int32_t hostCode = HostKeyCode(sym);
  if (hostCode != 0) {
    // A held key repeats for the arrows only; the plug-in gets one press.
    if (key.repeat == 0) {
      session.KeyPress(hostCode);
      if (sym == SDLK_p) {
        controls.savePicture = true;
      }
    }
    return;
  }
  // Repeats from a held key count here, so holding an arrow keeps turning or changing speed, and
  // holding plus or minus keeps changing the traffic. F12 filters them out, or one long press
  // would save many pictures.
  switch (sym) {
    case SDLK_LEFT:
      session.flight().Turn(-kTurnStepDegrees);
      break;
    case SDLK_RIGHT:
      session.flight().Turn(kTurnStepDegrees);
      break;
    case SDLK_UP:
      session.flight().ChangeSpeed(kSpeedStepKnots);
      break;
    case SDLK_DOWN:
      session.flight().ChangeSpeed(-kSpeedStepKnots);
      break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      session.traffic().Add(session.flight().position());
      break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      session.traffic().RemoveLast();
      break;
    case SDLK_F12:
      if (key.repeat == 0) controls.savePicture = true;
      break;
    case SDLK_ESCAPE:
      controls.quit = true;
      break;
    default:
      break;
  }
}

void HandleEvents(ViewerSession& session, std::int32_t scale, Controls& controls) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        controls.quit = true;
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key, session, controls);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Clicks outside the map square, such as those on the status panel, are dropped. The tests
        // against 0 come before the division because -1 / 3 is 0 in C++, which would pass for the
        // first canvas pixel.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.x >= 0 && event.button.y >= 0 &&
            event.button.x < kMapSide * scale && event.button.y < kMapSide * scale) {
          session.Click(event.button.x / scale, event.button.y / scale);
        }
        break;
      default:
        break;
    }
  }
}

// Takes a snapshot of the session for the panel. Fly calls it after session.Frame, so the numbers
// belong to the same frame as the picture.
PanelState PanelFor(ViewerSession& session, double framesPerSecond) {
  PanelState panel;
  panel.latitudeDegrees = session.flight().position().latitude;
  panel.longitudeDegrees = session.flight().position().longitude;
  panel.headingDegrees = session.flight().headingDegrees();
  panel.speedKnots = session.flight().speedKnots();
  panel.rangeCaption = session.lastCaption();
  panel.mapOpen = session.mapOpen();
  panel.trafficCount = session.traffic().size();
  panel.framesPerSecond = framesPerSecond;
  return panel;
}

// The frame loop, until Esc, the window's close button or the script's quit.
void Fly(ViewerSession& session, Window& window, const BitmapFont& font, const std::vector<ScriptStep>& steps,
         const ViewerOptions& options) {
  ScriptPlayer script(steps);
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double frameSeconds = 1.0 / options.framesPerSecond;
  const std::uint64_t startCounter = SDL_GetPerformanceCounter();
  // The counters are subtracted as integers before the conversion to double, so a large counter
  // value costs no precision.
  auto secondsSinceStart = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - startCounter) / frequency; };
  double lastFrame = 0.0;
  double nextFrame = 0.0;
  double shownRate = 0.0;
  Controls controls;
  while (!controls.quit) {
    // Due steps are queued before HandleEvents empties the queue, so they take effect in this same
    // pass.
    for (const ScriptStep& step : script.Due(secondsSinceStart())) {
      PushScriptStep(step, window.id(), options.scale);
    }
    HandleEvents(session, options.scale, controls);
    // The request is cleared before saving, or the same picture would be written again on each
    // later frame. The picture is the one last presented before this pass calls session.Frame.
    if (controls.savePicture) {
      controls.savePicture = false;
      SaveMapPicture(session, options.shotFolder);
    }

    // HostFrameTime reports the real time since the last frame.
    double now = secondsSinceStart();
    double elapsed = now - lastFrame;
    lastFrame = now;
    session.Frame(elapsed);
    for (const std::string& fault : session.TakeFaults()) {
      std::fprintf(stderr, "tolvern-viewer: fault: %s\n", fault.c_str());
    }
    if (elapsed > 0.0) {
      double rate = 1.0 / elapsed;
      // The first rate is taken as it is, since 0 means none yet. Later ones move the shown value
      // a tenth of the way: 60 shown and 40 measured gives 58.
      shownRate = shownRate == 0.0 ? rate : shownRate + kFpsSmoothing * (rate - shownRate);
    }
    window.Show(
        ComposeFrame(session.lastPresented(), session.mapOpen(), PanelLines(PanelFor(session, shownRate)), font));

    // Frames start on a fixed beat, so the rate holds on average even
    // though a delay is whole milliseconds; a beat missed by more than a
    // frame is given up rather than caught up.
    nextFrame += frameSeconds;
    double clock = secondsSinceStart();
    // At 20 frames a second a frame is 0.05 s. With the next beat at 1.00, a clock of 0.98 waits
    // 20 ms, 1.03 goes on at once and keeps the beat, and 1.08 moves the beat to 1.08. Without
    // that reset, a long stall would be followed by a burst of frames with no wait.
    if (clock > nextFrame + frameSeconds) {
      nextFrame = clock;
    } else if (clock < nextFrame) {
      SDL_Delay(static_cast<std::uint32_t>(std::ceil((nextFrame - clock) * 1000.0)));
    }
  }
}

// Returns 0 after a normal flight, 1 when the window system, the session or the window cannot be
// started, and 2 for a trace file or script that cannot be used.
int Run(const ViewerOptions& options) {
  // Standard output itself is reopened on the trace file, because the plug-in's lines go there. It
  // has to happen before the session starts, or early lines would miss the file.
  if (!options.traceFile.empty()) {
    std::string path = options.traceFile == "/dev/null" ? NullDevicePath() : options.traceFile;
    std::fflush(stdout);
    if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
      std::fprintf(stderr, "tolvern-viewer: cannot write trace file %s\n", options.traceFile.c_str());
      return 2;
    }
    // From here on Say writes to standard error, which keeps the viewer's messages out of the
    // trace.
    gOut = stderr;
  }
  std::vector<ScriptStep> steps;
  if (!options.scriptFile.empty()) {
    std::string error = LoadScript(options.scriptFile, steps);
    if (!error.empty()) {
      std::fprintf(stderr, "tolvern-viewer: %s\n", error.c_str());
      return 2;
    }
  }

  // SDL reads this hint when a texture is created, so it must be set before Window::Open.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "tolvern-viewer: cannot start the window system: %s\n", SDL_GetError());
    return 1;
  }
  // The current driver is known only after SDL_Init has succeeded.
  const std::string noDisplay = NoDisplayMessage(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"));
  if (!noDisplay.empty()) {
    std::fprintf(stderr, "tolvern-viewer: %s\n", noDisplay.c_str());
    SDL_Quit();
    return 1;
  }
  // All key names are checked before the session starts, so a misspelt one ends the run with its
  // line number instead of pushing an unknown key in mid-flight.
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::Key && SDL_GetKeyFromName(step.keyName.c_str()) == SDLK_UNKNOWN) {
      std::fprintf(stderr, "tolvern-viewer: %s: line %d: unknown key name \"%s\"\n", options.scriptFile.c_str(),
                   step.line, step.keyName.c_str());
      SDL_Quit();
      return 2;
    }
  }

  // Warnings do not stop the start: the viewer goes on, if need be with an emptier map.
  for (const std::string& warning : CheckWorldData(options.session.workingDirectory)) {
    std::fprintf(stderr, "tolvern-viewer: warning: %s\n", warning.c_str());
  }
  int status = 0;
  {
    // The enclosing block ends before SDL_Quit, so the Window destructor still finds SDL running.
    // The window is declared after the session and is therefore destroyed first.
    ViewerSession session;
    std::string error = session.Start(options.session);
    Window window;
    // The window is opened only once the session has started, so a plug-in that fails to start
    // never flashes up an empty window.
    if (error.empty()) {
      error = window.Open(options.scale);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "tolvern-viewer: %s\n", error.c_str());
      status = 1;
    } else {
      std::string resources = options.session.resourcesFolder.empty() ? HostStandIn::DefaultResourcesFolder()
                                                                      : options.session.resourcesFolder;
      BitmapFont font;
      std::string fontError = font.LoadFile(resources + "/FTTINY7.RAW");
      // A font that cannot be loaded costs only the panel's text, so the flight goes on.
      if (!fontError.empty()) {
        std::fprintf(stderr, "tolvern-viewer: the panel shows no text: %s\n", fontError.c_str());
      }
      Say(std::string("tolvern-viewer: window \"") + kWindowTitle + "\" " +
          std::to_string(kFrameWidth * options.scale) + "x" + std::to_string(kFrameHeight * options.scale) +
          ", plug-in " + options.session.pluginPath);

      Fly(session, window, font, steps, options);
    }
    // Reached on both paths, so Stop also runs after a failed Start or Open.
    session.Stop();
  }
  SDL_Quit();
  return status;
}

int Main(const std::vector<std::string>& arguments) {
  ViewerOptions options;
  std::string error = ParseViewerOptions(arguments, DefaultPluginPath(), options);
  // A wrong option prints the usage to standard error and returns 2, while asked-for help goes to
  // standard output and returns 0. Both end before SDL or the plug-in is touched.
  if (!error.empty()) {
    std::fprintf(stderr, "tolvern-viewer: %s\n%s", error.c_str(), ViewerUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", ViewerUsage().c_str());
    return 0;
  }
  return Run(options);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are copied, without the program name, inside the guarded function, so an
  // exception from the copying is also raised under RunGuarded.
  return RunGuarded("tolvern-viewer", stderr,
                    [argc, argv] { return Main(std::vector<std::string>(argv + 1, argv + argc)); });
}
