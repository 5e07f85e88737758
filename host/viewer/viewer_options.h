// The command line of tolvern-viewer: the scenario options it shares with
// tolvern-host, and the window's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer_session.h"

namespace tolvern_host::viewer {

constexpr std::int32_t kMinimumScale = 2;
constexpr std::int32_t kMaximumScale = 4;

struct ViewerOptions {
  SessionSetup session;
  std::int32_t scale = 3;  // window pixels per canvas pixel
  std::int32_t framesPerSecond = 30;
  std::string scriptFile;        // empty: no script
  std::string shotFolder = ".";  // where P and F12 save pictures
  std::string traceFile;         // empty: the plug-in's trace lines stay on standard output
  bool help = false;
};

// Parses argv[1..]. An empty string on success, else a message for the
// user that names the bad argument. pluginDefault and the session's other
// defaults are used for what is not given.
std::string ParseViewerOptions(const std::vector<std::string>& arguments, const std::string& pluginDefault,
                               ViewerOptions& options);

std::string ViewerUsage();

}  // namespace tolvern_host::viewer
