// What the command line cannot tell by itself: whether the folders and
// files it names are there, and whether this machine can hold the values it
// gives. Checked before the plug-in is loaded, so that a fault of the run's
// own configuration is reported as the stand-in's and never blamed on the
// plug-in.
#pragma once

#include <string>

#include "run_options.h"

namespace tolvern_host {

// The longest --call-timeout: the Windows watchdog counts milliseconds in
// a 32-bit word (whose top value means "for ever"), the shorter of the two
// clocks, so a timeout means the same on both platforms.
constexpr double kLongestCallTimeoutSeconds = 4294967.0;

// An empty string when the run can be made as asked, else a message
// naming the option and what is wrong with its value: among others an
// animation or contact sheet too large for memory (picture_memory.h).
std::string CheckRunOptions(const RunOptions& run);

// The same for --batch: the path must be a regular file (a folder or a
// device would read as no scenario, or as one line without end).
std::string CheckBatchFile(const std::string& path);

}  // namespace tolvern_host
