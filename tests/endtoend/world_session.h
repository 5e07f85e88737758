// The built plug-in loaded by the host stand-in with world data the build
// made in data/ under the host's current directory, its map window open,
// and the checks of a painted frame against the data file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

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

// The regions the tests fly over. For each, the set-up test
// endtoend_data_<region> (tests/endtoend/CMakeLists.txt) has scripts/make-data
// write data/world_coast.dat and data/rivers.dat into a folder of the build
// tree, the host's current directory for that region.
inline constexpr const char* kCornwall = "cornwall";  // and Devon, the Channel, Brittany
inline constexpr const char* kCape = "cape";          // of Good Hope
inline constexpr const char* kAegean = "aegean";
inline constexpr const char* kFiji = "fiji";  // up to 180 degrees east and beyond

// The folder that holds data/ for a region.
std::string RegionFolder(const std::string& region);
// Both files present and non-empty.
bool WorldDataPresent(const std::string& region);
// Why a test without the data is skipped, and how the data is made.
std::string MissingDataMessage(const std::string& region);
// The region's coast file, read once by the tests' own reader; fails the
// test when it does not read.
const LineSetFile& WorldCoast(const std::string& region);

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
CoastCheck CheckCoastAgainstData(const tolvern_host::HostCanvas& canvas, const LineSetFile& coast, const MapView& view);

// A test with the library loaded on a region's world data, DLLInit done and
// the map window open; skipped (saying how the data is made) without data.
class WorldSession : public tolvern_test::PluginLibraryTest {
 protected:
  explicit WorldSession(std::string region = kCornwall) : region_(std::move(region)) {}
  void SetUp() override;
  // Closes the windows still open (their data blocks go back to the
  // plug-in) and calls DLLKill, as a host shutting down does, then checks
  // the host is clean and unloads.
  void TearDown() override;

  // One frame drawn by the host, its trace lines kept out of the test log.
  std::int32_t Frame(tolvern_host::HostCanvas& canvas);
  // `count` frames on `canvas`, expecting the canvas guards to hold after each.
  void Frames(std::int32_t count, tolvern_host::HostCanvas& canvas);
  MapView View() const { return MapViewAt(host.world().ownPosition); }
  const LineSetFile& WorldCoast() const { return endtoend::WorldCoast(region_); }
  // Frames of one complete rebuild of the coast layer.
  std::int32_t RebuildFrames() const { return static_cast<std::int32_t>(WorldCoast().chunkCount); }

 private:
  std::string region_;
};

}  // namespace endtoend
