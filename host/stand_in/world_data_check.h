// A look at the two line-set files the plug-in will read at load, before it
// is loaded: the plug-in says nothing when one is missing or unreadable (its
// map simply stays empty), so the stand-in's programs say it for it.
#pragma once

#include <string>
#include <vector>

namespace tolvern_host {

// One warning per file of WORKDIR/data/ (world_coast.dat, rivers.dat) that
// is missing, not a regular file, or does not begin as a line-set file does
// (a first line of three numbers, after a UTF-8 byte-order mark if there is
// one, and a polyline header of six after it when the count is above 0). Each names the path it looked at. Nothing is
// read from a file that is not a regular one, so a FIFO cannot block here.
// An empty workingDirectory is the current directory.
std::vector<std::string> CheckWorldData(const std::string& workingDirectory);

}  // namespace tolvern_host
