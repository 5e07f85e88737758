// Whether the window system SDL started can show a window to anyone. With
// no display to reach, SDL falls back to a driver that draws nowhere, and
// the viewer would fly on unseen.
#pragma once

#include <string>

namespace tolvern_host::viewer {

// Empty when `driver` (SDL's current video driver) shows windows, or was
// asked for by name in SDL_VIDEODRIVER (`requested`, null when unset);
// otherwise the message "no display: ...".
std::string NoDisplayMessage(const char* driver, const char* requested);

}  // namespace tolvern_host::viewer
