// The built plug-in loaded by the host stand-in with the world data in
// data/ under the host's current directory, its map window open, and the
// checks of a painted frame against the data file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host_canvas.h"
#include "line_set_file.h"
#include "map_geometry.h"
#include "plugin_library.h"

namespace endtoend {

constexpr std::uint32_t kCoast = 0x00996600;
constexpr std::uint32_t kRiver = 0x00006699;
constexpr std::uint32_t kCross = 0x00FF0000;
constexpr std::uint32_t kSymbol = 0x00719780;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::int32_t kKeyX = 88;

// The folder holding world_coast.dat and rivers.dat, and the command that
// makes them there.
std::string WorldDataFolder();
const char* MakeDataCommand();
// Both files present and non-empty.
bool WorldDataPresent();
// The coast file, read once by the tests' own reader; aborts the test
// (fatal failure) when it does not read.
const LineSetFile& WorldCoast();

// Standard output goes to the null device while an object lives: the
// plug-in's clip trace would otherwise fill the test log.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

// What a frame showed compared with the data.
struct CoastCheck {
  std::size_t expectedPoints = 0;  // points sure to be drawn, inside the window
  std::size_t coastPixels = 0;     // pixels in the coast colour
  std::string report;              // empty when every expectation held
};

// Every point sure to be drawn is a coast pixel, or a pixel of something
// drawn over the coast later in the frame (cross, rings, boxes, rivers,
// white lines, overlay); every coast pixel lies within 2 pixels of a line
// of the data.
CoastCheck CheckCoastAgainstData(const tolvern_host::HostCanvas& canvas, const LineSetFile& coast,
                                 const MapView& view);

// A test with the library loaded on the world data, DLLInit done and the
// map window open; skipped (with the command that makes it) without data.
class WorldSession : public PluginLibraryTest {
 protected:
  void SetUp() override;
  // Closes the windows still open (their data blocks go back to the
  // plug-in) and calls DLLKill, as a host shutting down does, then unloads.
  void TearDown() override;

  // One frame drawn by the host, standard output kept quiet.
  std::int32_t Frame(tolvern_host::HostCanvas& canvas);
  // `count` frames on `canvas`, expecting the canvas guards to hold after each.
  void Frames(std::int32_t count, tolvern_host::HostCanvas& canvas);
  MapView View() const { return MapViewAt(host.ownPosition()); }
  // Frames of one complete rebuild of the coast layer.
  std::int32_t RebuildFrames() const { return static_cast<std::int32_t>(WorldCoast().chunkCount); }
};

}  // namespace endtoend
