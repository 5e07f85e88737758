// The files a run writes from presented frames, fed here frame by frame
// without a plug-in: names, which frames are kept, and what is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenario_outputs.h"

using namespace tolvern_host;

namespace {

// The folder is deleted but not made again, so a file in it later was written by the outputs under
// test and not left by an earlier case or run.
std::string FreshFolder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "scenario_outputs_" + name;
  std::filesystem::remove_all(folder);
  return folder;
}

PresentedFrame Frame(std::int32_t index) {
  PresentedFrame frame;
  frame.frameIndex = index;
  frame.image = RgbImage(2, 2);
  return frame;
}

// The directory iterator gives no promised order, so the names are sorted before they are compared
// with lists written in ascending order.
std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScenarioOutputs, FrameFilesArePaddedToTheLastFrameNumber) {
  struct Case {
    std::int32_t frameCount;
    std::vector<std::int32_t> frames;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // Up to 10,000 frames: four digits, as always.
      {10000, {0, 9999}, {"frame-0000.png", "frame-9999.png"}},
      // Past 9,999 the width follows the last frame number, so names sort in frame order.
      {10001, {0, 999, 10000}, {"frame-00000.png", "frame-00999.png", "frame-10000.png"}},
      {2000000, {7, 1999999}, {"frame-0000007.png", "frame-1999999.png"}},
  };
  // The width comes from the configured frame count and not from the frames seen so far. With
  // 10001 frames the last number is 10000, five digits, so frame 999 becomes 00999 although no
  // larger number has been presented yet. With 2000000 frames, frame 7 already gets seven digits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameCount);
    RunOptions options;
    options.scenario.frameCount = c.frameCount;
    // The cases share one folder name, so clearing it here keeps the files of one case out of the
    // next case's listing.
    options.scenario.outputFolder = FreshFolder("padding");
    ScenarioOutputs outputs(options);
    for (std::int32_t index : c.frames) {
      outputs.Present(Frame(index));
    }
    outputs.Finish({});
    EXPECT_EQ(outputs.error(), "");
    EXPECT_EQ(FileNames(options.scenario.outputFolder), c.names);
  }
}

// One frame in 5 of 0 to 11 leaves 0, 5 and 10. Of the frames asked for, 0 and 10 are among them,
// 3 falls between two steps and 20 lies past the end, so the warning names just 3 and 20. It is a
// warning only: the error stays empty and the sheet is still written.
TEST(ScenarioOutputs, SheetFramesThatWereNotWrittenAreReported) {
  RunOptions options;
  options.scenario.frameCount = 12;
  options.outputEvery = 5;
  options.contactSheetFile = FreshFolder("sheet") + ".png";
  options.sheetFrames = {0, 3, 10, 20};
  ScenarioOutputs outputs(options);
  for (std::int32_t index = 0; index < 12; ++index) {
    outputs.Present(Frame(index));
  }
  outputs.Finish({});
  EXPECT_EQ(outputs.error(), "");
  EXPECT_EQ(outputs.writtenFiles(), std::vector<std::string>{options.contactSheetFile});
  EXPECT_EQ(outputs.warnings(),
            std::vector<std::string>{"the contact sheet leaves out frames 3, 20: not among the frames written "
                                     "(one in 5 of frames 0 to 11, while the map was open)"});
}

// Counterpart of the test above: 0 and 10 are both multiples of 5 below 12, so nothing is left
// out.
TEST(ScenarioOutputs, ASheetOfWrittenFramesHasNoWarning) {
  RunOptions options;
  options.scenario.frameCount = 12;
  options.outputEvery = 5;
  options.contactSheetFile = FreshFolder("sheet_clean") + ".png";
  options.sheetFrames = {0, 10};
  ScenarioOutputs outputs(options);
  for (std::int32_t index = 0; index < 12; ++index) {
    outputs.Present(Frame(index));
  }
  outputs.Finish({});
  EXPECT_EQ(outputs.error(), "");
  EXPECT_TRUE(outputs.warnings().empty());
}

// With no list of sheet frames, the step of 25 picks them: 0, 25, 50 and 75, since frame 100 would
// lie past the last one, 99. The other 96 images are dropped, which keeps memory bounded by the
// sheet and not by the flight.
TEST(ScenarioOutputs, ASheetAloneKeepsOnlyItsOwnFrames) {
  RunOptions options;
  options.scenario.frameCount = 100;
  options.contactSheetFile = FreshFolder("sheet_keep") + ".png";
  options.sheetEvery = 25;
  ScenarioOutputs outputs(options);
  for (std::int32_t index = 0; index < 100; ++index) {
    outputs.Present(Frame(index));
  }
  std::vector<std::int32_t> kept;
  for (const PresentedFrame& frame : outputs.TakeFrames()) {
    kept.push_back(frame.frameIndex);
  }
  EXPECT_EQ(kept, (std::vector<std::int32_t>{0, 25, 50, 75}));
}

}  // namespace

namespace {

TEST(ScenarioOutputs, PanelLabelsGiveFramePositionAndRange) {
  struct Case {
    std::int32_t frame;
    GeoDegrees position;
    const char* caption;
    std::vector<std::string> label;
  };
  const Case cases[] = {
      {0, {50.0, -5.0}, "RANGE 150 NM", {"frame 0", "50.00N 5.00W", "RANGE 150 NM"}},
      {1234, {-33.856, 151.211}, "RANGE 075 NM", {"frame 1234", "33.86S 151.21E", "RANGE 075 NM"}},
      // A frame whose caption was not drawn says so by leaving the line out.
      {7, {0.0, 0.0}, "", {"frame 7", "0.00N 0.00E"}},
  };
  for (const Case& c : cases) {
    PresentedFrame frame = Frame(c.frame);
    frame.position = c.position;
    frame.caption = c.caption;
    // The sign becomes a hemisphere letter and the magnitude is rounded to two decimals, so
    // -33.856 reads 33.86S. Zero counts as north and east.
    EXPECT_EQ(PanelLabel(frame), c.label);
  }
}

}  // namespace
