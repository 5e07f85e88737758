#include "display_fixture.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "canvas/primitives.h"
#include "display/map_frame.h"
#include "display/map_window.h"
#include "link/host_services.h"
#include "link/plugin_init.h"
#include "open_windows.h"
#include "stand_in_test_fixture.h"

ExpectedPicture::ExpectedPicture(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      memory_(static_cast<std::size_t>(width + 2 * kPad) * static_cast<std::size_t>(height + 2 * kPad), 0U) {
  // The canvas points into memory_, so that vector must not be resized afterwards. A 200 by 200
  // picture gets 200 + 2 * 512 = 1224 words per row and as many rows.
  canvas_ = Canvas{memory_.data(), width + 2 * kPad, height + 2 * kPad, width + 2 * kPad};
}

void ExpectedPicture::Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  DrawLine(canvas_, x0 + kPad, y0 + kPad, x1 + kPad, y1 + kPad, colour);
}

void ExpectedPicture::Rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  DrawRect(canvas_, x0 + kPad, y0 + kPad, x1 + kPad, y1 + kPad, colour);
}

void ExpectedPicture::Circle(std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour) {
  DrawCircle(canvas_, cx + kPad, cy + kPad, radius, colour);
}

// Window pixel (0, 0) is word 512 * 1224 + 512 in a 200 wide picture. There is no range check: x
// and y may go at most kPad beyond the window.
std::uint32_t ExpectedPicture::At(std::int32_t x, std::int32_t y) const {
  return memory_[static_cast<std::size_t>(y + kPad) * static_cast<std::size_t>(canvas_.pitch) +
                 static_cast<std::size_t>(x + kPad)];
}

void ExpectedPicture::CrossAndRings() {
  Line(95, 100, 105, 100, 0x00FF0000);
  Line(100, 95, 100, 105, 0x00FF0000);
  Circle(100, 100, 50, 0x00719780);
  Circle(100, 100, 25, 0x00719780);
}

// Ends at x = 200 lie one column past a 200 wide window; they land in the padding, so the slopes
// are those of the whole lines.
void ExpectedPicture::CloseBoxAndTitleRule() {
  Line(180, 17, 180, 37, 0x00FFFFFF);
  Line(180, 37, 200, 37, 0x00FFFFFF);
  Line(180, 37, 200, 17, 0x00FFFFFF);
  Line(180, 17, 200, 37, 0x00FFFFFF);
  Line(0, 17, 200, 17, 0x00FFFFFF);
}

// Lists only the first twelve differences but counts them all, which keeps the report short when a
// whole frame is off.
std::string CompareWithPicture(const tolvern_host::HostCanvas& canvas, const ExpectedPicture& picture) {
  std::ostringstream report;
  std::int32_t differences = 0;
  for (std::int32_t y = 0; y < canvas.height(); ++y) {
    for (std::int32_t x = 0; x < canvas.width(); ++x) {
      const std::uint32_t got = canvas.pixel(x, y);
      const std::uint32_t want = picture.At(x, y);
      if (got != want) {
        if (differences < 12) {
          char line[96];
          std::snprintf(line, sizeof line, "(%d, %d): got 0x%08X, want 0x%08X\n", static_cast<int>(x),
                        static_cast<int>(y), got, want);
          report << line;
        }
        ++differences;
      }
    }
  }
  if (differences > 0) {
    report << differences << " pixels differ\n";
  }
  return report.str();
}

// Truncates the distance from the centre, not the final coordinate. At scale 10, a point 0.25 west
// gives -2.5, then -2, so column 98; rounding down would give 97. Rows subtract because y grows
// downwards while latitude grows upwards.
ProjectedPoint Project(GeoPoint point, double centreLongitude, double centreLatitude, double scale) {
  return ProjectedPoint{100 + static_cast<std::int32_t>(std::trunc(scale * (point.x - centreLongitude))),
                        100 - static_cast<std::int32_t>(std::trunc(scale * (point.y - centreLatitude)))};
}

// The small addend keeps the division finite at range factor 0, where the scale is about 20000; at
// 1 it is about 99.5.
double ScaleAt(double rangeFactor) { return 100.0 / (rangeFactor + 0.004999999888241291); }

namespace {

// The display the host's callbacks reach: the running test's.
MapDisplay* boundDisplay = nullptr;

// The callbacks carry no display of their own, so they go through this one pointer; calling one
// before MakeDisplay throws instead of dereferencing null.
MapDisplay& BoundDisplay() {
  if (boundDisplay == nullptr) {
    throw std::logic_error("the host called the map before the test made its display");
  }
  return *boundDisplay;
}

// The plug-in's callbacks, as the library registers them, but for the
// test's own MapDisplay rather than the library's one.
void TOLVERN_CALL TestWindowDataRelease(std::uint32_t* dataWord) { ReleaseWindowData(dataWord); }
void TOLVERN_CALL TestWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  CreateWindowData(kindCode, classCode, dataWord);
}
std::int32_t TOLVERN_CALL TestDrawFrame(void*, Canvas* canvas) { return DrawMapFrame(BoundDisplay(), canvas); }
std::int32_t TOLVERN_CALL TestMouseClick(std::uint32_t window, std::int32_t, std::int32_t x, std::int32_t y) {
  return HandleMouseClick(BoundDisplay(), window, x, y);
}
std::int32_t TOLVERN_CALL TestNullCallback() { return 0; }
std::int32_t TOLVERN_CALL TestKeyPress(std::int32_t keyCode) { return HandleKeyPress(BoundDisplay(), keyCode); }

// Filled by position, so the order must follow the fields of PluginCallbacks.
constexpr PluginCallbacks kTestCallbacks{TestWindowDataRelease, TestWindowDataCreate, TestDrawFrame,
                                         TestMouseClick,        TestNullCallback,     TestKeyPress};

}  // namespace

void DisplayTest::SetUp() {
  LinkHostServices(host.table().data(), 7);
  // Names, colours, font and overlay as DLLInit leaves them, and the
  // callbacks, so that windows the map opens get their data blocks.
  InitialisePlugin(host.records().record(), host.records().info(), 0, kTestCallbacks);
  // Drops what set-up logged, so ServiceNames starts with the test's own calls.
  host.calls().Clear();
}

void DisplayTest::TearDown() {
  // As a host shutting down: the windows' data blocks go back to the map.
  tolvern_test::CloseOpenWindows(host);
  // Runs after the windows are closed, so data blocks that were properly given back are not
  // counted against the test.
  tolvern_host::ExpectCleanHost(host, brokenOnPurpose_);
  EXPECT_TRUE(canvas.guardsIntact()) << "a frame wrote outside the fixture's canvas";
  boundDisplay = nullptr;
  display.reset();
  LinkHostServices(nullptr, 0);
}

void DisplayTest::BreaksHostRulesOnPurpose(std::vector<std::string> rules) { brokenOnPurpose_ = std::move(rules); }

// Must be called before Frame, which dereferences display. For nullopt the path names a file that
// is not written here.
MapDisplay& DisplayTest::MakeDisplay(const std::optional<std::string>& coastText,
                                     const std::optional<std::string>& riverText) {
  const std::string coast =
      coastText ? folder.Write("data/world_coast.dat", *coastText) : folder.path() + "/data/missing_coast.dat";
  const std::string river =
      riverText ? folder.Write("data/rivers.dat", *riverText) : folder.path() + "/data/missing_rivers.dat";
  display = std::make_unique<MapDisplay>(coast.c_str(), river.c_str());
  boundDisplay = display.get();
  return *display;
}

std::int32_t DisplayTest::Frame(tolvern_host::HostCanvas& target) { return DrawMapFrame(*display, target.canvas()); }

// Call it after SetUp: the table is linked again once the two slots are empty, replacing the link
// made with them filled.
void DisplayTest::WithoutHostDrawing() {
  host.table().Empty(host_abi::ServiceSlot::DrawText);
  host.table().Empty(host_abi::ServiceSlot::DrawImage);
  LinkHostServices(host.table().data(), 7);
}
