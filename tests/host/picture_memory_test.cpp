// The memory estimate that refuses a run's animation or contact sheet
// before the flight: the sheet's size as the sheet maker makes it, and the
// --every or --sheet-every named in a refusal fits where one less does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap_font.h"
#include "host_stand_in.h"
#include "image_writers.h"
#include "link/host_abi.h"
#include "picture_memory.h"

using namespace tolvern_host;

namespace {

constexpr std::uint64_t kFrameBytes = std::uint64_t{host_abi::kMapWindowWidth} * host_abi::kMapWindowHeight * 4;

// The sheet's pixels as MakeLabelledContactSheet makes them, from the
// estimate: what is left when its frames are taken away, 13 bytes a pixel.
std::uint64_t EstimatedSheetPixels(std::int64_t panels, std::int32_t columns, std::int32_t glyphHeight) {
  return (ContactSheetMemoryBytes(panels, columns, glyphHeight) - static_cast<std::uint64_t>(panels) * kFrameBytes) /
         13;
}

TEST(PictureMemory, SheetSizeIsTheSheetMakersOwn) {
  BitmapFont font;
  ASSERT_EQ(font.LoadFile(HostStandIn::DefaultResourcesFolder() + "/FTTINY7.RAW"), "");
  const RgbImage frame(host_abi::kMapWindowWidth, host_abi::kMapWindowHeight);
  for (const std::int64_t panels : {1, 4, 5, 6, 11, 23}) {
    for (const std::int32_t columns : {1, 5, 7}) {
      SCOPED_TRACE(std::to_string(panels) + " panels in " + std::to_string(columns) + " columns");
      // Labels of three lines, as PanelLabel makes them with a caption.
      std::vector<SheetPanel> sheetPanels(static_cast<std::size_t>(panels),
                                          SheetPanel{&frame, {"frame 0", "50.10N 5.20W", "RANGE 040 NM"}});
      const RgbImage labelled = MakeLabelledContactSheet(sheetPanels, columns, 4, &font);
      EXPECT_EQ(EstimatedSheetPixels(panels, columns, font.glyphHeight()),
                static_cast<std::uint64_t>(labelled.width) * static_cast<std::uint64_t>(labelled.height));
      const RgbImage plain = MakeLabelledContactSheet(sheetPanels, columns, 4, nullptr);
      EXPECT_EQ(EstimatedSheetPixels(panels, columns, 0),
                static_cast<std::uint64_t>(plain.width) * static_cast<std::uint64_t>(plain.height));
    }
  }
}

// The value a refusal names, read back from its message.
std::int32_t NamedValue(const std::string& message, const std::string& before) {
  const std::size_t at = message.find(before);
  EXPECT_NE(at, std::string::npos) << message;
  return at == std::string::npos ? 0 : std::stoi(message.substr(at + before.size()));
}

TEST(PictureMemory, RefusalsNameWhatWouldFit) {
  RunOptions run;
  run.scenario.frameCount = 30000;
  run.gifFile = "flight.gif";
  const std::string gif = CheckPictureMemory(run, 12);
  const std::int32_t every = NamedValue(gif, "animate one frame in ");
  ASSERT_GT(every, 1);
  run.outputEvery = every;
  EXPECT_EQ(CheckPictureMemory(run, 12), "");
  run.outputEvery = every - 1;
  EXPECT_NE(CheckPictureMemory(run, 12), "");

  run = RunOptions{};
  run.scenario.frameCount = 20000;
  run.contactSheetFile = "sheet.png";
  const std::string sheet = CheckPictureMemory(run, 12);
  const std::int32_t sheetEvery = NamedValue(sheet, "take one frame in ");
  ASSERT_GT(sheetEvery, run.sheetEvery);
  run.sheetEvery = sheetEvery;
  EXPECT_EQ(CheckPictureMemory(run, 12), "");
  run.sheetEvery = sheetEvery - 1;
  EXPECT_NE(CheckPictureMemory(run, 12), "");
  // Frames named one by one count once each.
  run.sheetFrames = {5, 5, 5, 10};
  EXPECT_EQ(CheckPictureMemory(run, 12), "");
}

}  // namespace
