/*
 * Builds the message for a video driver that shows nothing, treating a null driver like an empty
 * name. A driver the user asked for by name passes: "dummy" is refused when SDL chose it, but
 * accepted when SDL_VIDEODRIVER says "dummy".
 */
#include "display_check.h"

#include <string_view>

namespace tolvern_host::viewer {

std::string NoDisplayMessage(const char* driver, const char* requested) {
  const std::string_view name = driver != nullptr ? driver : "";
  const bool drawsNowhere = name.empty() || name == "offscreen" || name == "dummy";
  if (!drawsNowhere || (requested != nullptr && name == requested)) {
    return {};
  }
  return "no display: the window system started without one (video driver \"" + std::string(name) +
         "\"); set DISPLAY or WAYLAND_DISPLAY, or run under a virtual screen such as Xvfb";
}

}  // namespace tolvern_host::viewer
