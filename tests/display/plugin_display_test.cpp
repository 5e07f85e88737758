// The map through the built library: the display built at load reads its
// files from data/ under the host's current directory, and the callbacks
// DLLInit registers drive it.
#include <gtest/gtest.h>

#include <string>

#include "line_set_text.h"
#include "pixel_count.h"
#include "plugin_library.h"
#include "temp_folder.h"
#include "trace_capture.h"

namespace {

using tolvern_host::HostCanvas;
using tolvern_test::CountPixels;
using tolvern_test::LineSetText;
using tolvern_test::PolylinesThrough;

constexpr std::uint32_t kCoast = 0x00996600;
constexpr std::uint32_t kRiver = 0x00006699;

class PluginDisplay : public tolvern_test::PluginLibraryTest {
 protected:
  void SetUp() override {}  // each test loads with its own data folder
  tolvern_test::TempFolder folder;
  tolvern_test::TraceCapture trace;  // the library's trace lines, kept out of the test log
};

TEST_F(PluginDisplay, LoadsBothFilesAndDrawsThemAroundTheOwnVehicle) {
  // Around 47 N, 8 E.
  folder.Write("data/world_coast.dat", LineSetText(1, 30, PolylinesThrough({{{7.0, 46.5}, {9.0, 47.5}}})));
  folder.Write("data/rivers.dat", LineSetText(1, 30, PolylinesThrough({{{8.5, 46.0}, {7.5, 48.0}}})));
  LoadPlugin(folder.path());
  Link();
  Init();
  host.table().Empty(host_abi::ServiceSlot::DrawImage);  // keep the overlay off the picture
  Link();
  host.SetOwnPositionArcSeconds(47.0 * 3600.0, 8.0 * 3600.0);
  ASSERT_TRUE(host.CallKeyPress(88).has_value());
  ASSERT_TRUE(host.windows().anyOpen());
  HostCanvas canvas;
  host.SetPresentResult(12);
  EXPECT_EQ(host.CallDrawFrame(canvas), 12);
  EXPECT_TRUE(canvas.guardsIntact());
  EXPECT_GT(CountPixels(canvas, kCoast), 30);
  EXPECT_GT(CountPixels(canvas, kRiver), 30);
  EXPECT_EQ(canvas.pixel(95, 100), 0x00FF0000U);
  EXPECT_EQ(canvas.pixel(100, 50), 0x00719780U);

  // A zoom click changes the caption of the next frame; "D" closes.
  host.calls().Clear();
  host.CallMouseClick(host.windows().NewestOpen()->reference, 190, 45);
  host.CallDrawFrame(canvas);
  const auto text = host.calls().CallsTo(host_abi::ServiceSlot::DrawText);
  ASSERT_EQ(text.size(), 1U);
  EXPECT_EQ(text[0]->arguments.at(5).text, "RANGE 075 NM");
  host.CallKeyPress(68);
  EXPECT_FALSE(host.windows().anyOpen());
  EXPECT_TRUE(host.faults().trappedSlots().empty());
}

TEST_F(PluginDisplay, WithoutDataTheMapShowsOnlyItsSymbols) {
  LoadPlugin(folder.path());
  Link();
  Init();
  HostCanvas canvas;
  host.CallDrawFrame(canvas);
  EXPECT_TRUE(canvas.guardsIntact());
  EXPECT_EQ(CountPixels(canvas, kCoast), 0);
  EXPECT_EQ(CountPixels(canvas, kRiver), 0);
}

}  // namespace
