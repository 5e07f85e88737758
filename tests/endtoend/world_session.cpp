/*
 * Carries a plug-in through one test and judges the frames it paints. SetUp loads it on a region's
 * data and opens the map with a key press, Frame and Frames draw on the caller's canvas, and
 * TearDown shuts it down. CheckCoastAgainstData compares a canvas with the data file in both
 * directions: points that have to show, and coast pixels that need a line near them. The parsed
 * coast files are shared by all tests of the process through a cache in WorldCoast.
 */
#include "world_session.h"

#include <filesystem>
#include <map>
#include <sstream>

#include "open_windows.h"
#include "trace_capture.h"

namespace endtoend {

std::string RegionFolder(const std::string& region) { return std::string(TOLVERN_ENDTOEND_DATA_DIR) + "/" + region; }

bool WorldDataPresent(const std::string& region) {
  std::error_code error;
  for (const char* name : {"world_coast.dat", "rivers.dat"}) {
    const auto path = std::filesystem::path(RegionFolder(region)) / "data" / name;
    // The error_code overloads report a missing folder as no data instead of throwing.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0) {
      return false;
    }
  }
  return true;
}

std::string MissingDataMessage(const std::string& region) {
  return "no world data in " + RegionFolder(region) + "/data: the set-up test endtoend_data_" + region +
         " makes it (scripts/make-data, which needs GMT), and ctest runs it first, e.g. with -R endtoend";
}

const LineSetFile& WorldCoast(const std::string& region) {
  static std::map<std::string, LineSetFile> coasts;
  const auto known = coasts.find(region);
  if (known != coasts.end()) {
    return known->second;
  }
  // References into a std::map stay valid as other regions are added, so callers may keep the
  // result. The entry exists before the read, so after a failed read later calls return it as it
  // was left, without trying again.
  LineSetFile& coast = coasts[region];
  EXPECT_EQ(ReadLineSetFile(RegionFolder(region) + "/data/world_coast.dat", coast), "");
  return coast;
}

namespace {

bool DrawnOverTheCoast(std::uint32_t colour) {
  return colour == kCross || colour == kSymbol || colour == kRiver || colour == kWhite ||
         colour == tolvern_host::HostStandIn::kBezelColour;
}

}  // namespace

CoastCheck CheckCoastAgainstData(const tolvern_host::HostCanvas& canvas, const LineSetFile& coast,
                                 const MapView& view) {
  CoastCheck check;
  std::ostringstream report;
  std::size_t missing = 0;
  // A pixel's worth of margin: the point's own pixel, and its neighbour's,
  // stay clear of the box edges the copies are clipped to.
  const double margin = 1.0 / view.scale;
  for (const GeoPoint& p : PointsSureToBeDrawn(coast, view, margin)) {
    const Pixel at = PixelOf(p, view);
    // Points off the canvas are left out of expectedPoints too, so the totals in the report count
    // only points that could be seen.
    if (at.x < 0 || at.y < 0 || at.x >= canvas.width() || at.y >= canvas.height()) {
      continue;
    }
    ++check.expectedPoints;
    const std::uint32_t colour = canvas.pixel(at.x, at.y);
    if (colour != kCoast && !DrawnOverTheCoast(colour)) {
      // Only the first eight are described, but the count goes on for the summary line.
      if (++missing <= 8) {
        report << "data point (" << p.x << ", " << p.y << ") at pixel (" << at.x << ", " << at.y << ") shows 0x"
               << std::hex << colour << std::dec << ", not the coast\n";
      }
    }
  }
  if (missing > 0) {
    report << missing << " of " << check.expectedPoints << " data points not painted\n";
  }

  const PixelMask near = NearDataLines(coast, view, 2.0);
  std::size_t stray = 0;
  for (std::int32_t y = 0; y < canvas.height(); ++y) {
    for (std::int32_t x = 0; x < canvas.width(); ++x) {
      if (canvas.pixel(x, y) != kCoast) {
        continue;
      }
      ++check.coastPixels;
      // The order of the two conditions matters: stray goes up only for a pixel off the mask.
      if (!near.at(x, y) && ++stray <= 8) {
        report << "coast pixel (" << x << ", " << y << ") lies on no line of the data\n";
      }
    }
  }
  if (stray > 0) {
    report << stray << " of " << check.coastPixels << " coast pixels lie on no line of the data\n";
  }
  check.report = report.str();
  return check;
}

void WorldSession::SetUp() {
  if (!WorldDataPresent(region_)) {
    // The skip returns from SetUp with nothing loaded. TearDown still runs after it, which is why
    // it asks whether the module is loaded.
    GTEST_SKIP() << MissingDataMessage(region_);
  }
  WorldCoast();
  LoadPlugin(RegionFolder(region_));
  Link();
  Init();
  // These two are fatal, so a test body does not run without an open map window.
  ASSERT_TRUE(host.CallKeyPress(kKeyX).has_value());
  ASSERT_TRUE(host.windows().anyOpen());
}

void WorldSession::TearDown() {
  if (module.loaded()) {
    tolvern_test::CloseOpenWindows(host);
    host.CallKill(entry().kill);
  }
  PluginLibraryTest::TearDown();
}

std::int32_t WorldSession::Frame(tolvern_host::HostCanvas& canvas) {
  // Declared outside the block so that it outlives the trace capture, which covers the draw call
  // alone.
  std::optional<std::int32_t> result;
  {
    tolvern_test::TraceCapture trace;
    result = host.CallDrawFrame(canvas);
  }
  EXPECT_TRUE(result.has_value());
  // A call without a result returns 0, which a caller cannot tell from a real 0; the failed
  // expectation above records it.
  return result.value_or(0);
}

void WorldSession::Frames(std::int32_t count, tolvern_host::HostCanvas& canvas) {
  for (std::int32_t i = 0; i < count; ++i) {
    Frame(canvas);
    // A broken guard is reported with its frame number, and the remaining frames are still drawn.
    EXPECT_TRUE(canvas.guardsIntact()) << "frame " << i << " of " << count;
  }
}

}  // namespace endtoend
