#include "world_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace endtoend {

std::string WorldDataFolder() { return TOLVERN_WORLD_DATA_DIR; }

const char* MakeDataCommand() {
  return "cmake --build --preset linux-i386 --target linesetconv && scripts/make-data";
}

bool WorldDataPresent() {
  std::error_code error;
  for (const char* name : {"world_coast.dat", "rivers.dat"}) {
    const auto path = std::filesystem::path(WorldDataFolder()) / name;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0) {
      return false;
    }
  }
  return true;
}

const LineSetFile& WorldCoast() {
  static LineSetFile coast;
  static const std::string error = ReadLineSetFile(WorldDataFolder() + "/world_coast.dat", coast);
  EXPECT_EQ(error, "");
  return coast;
}

QuietStdout::QuietStdout() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

QuietStdout::~QuietStdout() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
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
    if (at.x < 0 || at.y < 0 || at.x >= canvas.width() || at.y >= canvas.height()) {
      continue;
    }
    ++check.expectedPoints;
    const std::uint32_t colour = canvas.pixel(at.x, at.y);
    if (colour != kCoast && !DrawnOverTheCoast(colour)) {
      if (++missing <= 8) {
        report << "data point (" << p.x << ", " << p.y << ") at pixel (" << at.x << ", " << at.y
               << ") shows 0x" << std::hex << colour << std::dec << ", not the coast\n";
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
  if (!WorldDataPresent()) {
    GTEST_SKIP() << "no world data in " << WorldDataFolder() << "; make it from the source folder with: "
                 << MakeDataCommand();
  }
  WorldCoast();
  LoadPlugin(std::filesystem::path(WorldDataFolder()).parent_path().string());
  Link();
  Init();
  ASSERT_TRUE(host.callKeyPress(kKeyX).has_value());
  ASSERT_TRUE(host.isWindowOpen());
}

void WorldSession::TearDown() {
  if (module.loaded()) {
    for (const tolvern_host::HostWindow& window : host.windows()) {
      if (window.open) {
        host.destroyWindow(window.reference);
      }
    }
    host.callKill(entry().kill);
  }
  PluginLibraryTest::TearDown();
}

std::int32_t WorldSession::Frame(tolvern_host::HostCanvas& canvas) {
  std::optional<std::int32_t> result;
  {
    QuietStdout quiet;
    result = host.callDrawFrame(canvas);
  }
  EXPECT_TRUE(result.has_value());
  return result.value_or(0);
}

void WorldSession::Frames(std::int32_t count, tolvern_host::HostCanvas& canvas) {
  for (std::int32_t i = 0; i < count; ++i) {
    Frame(canvas);
    EXPECT_TRUE(canvas.guardsIntact()) << "frame " << i << " of " << count;
  }
}

}  // namespace endtoend
