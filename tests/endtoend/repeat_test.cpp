// The same scenario run twice, each time with the library freshly loaded:
// the plug-in keeps no state beyond what load builds and the host feeds
// it, so every presented canvas and the whole call log come out the same.
#include <gtest/gtest.h>

#include "call_log.h"
#include "plugin_library.h"
#include "scenario_runner.h"
#include "trace_capture.h"
#include "world_session.h"

namespace endtoend {
namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::RunOptions;
using tolvern_host::RunResult;

RunResult RunFlight(std::int32_t frameCount) {
  RunOptions options;
  options.pluginPath = tolvern_test::PluginLibraryPath();
  options.workingDirectory = RegionFolder(kCornwall);
  options.writePng = false;
  options.keepFrames = true;
  tolvern_host::Scenario& scenario = options.scenario;
  // Along the south coast of Cornwall and Devon, at a speed that crosses
  // the redraw threshold every frame, with traffic about.
  scenario.route = {GeoDegrees{50.05, -5.6}, GeoDegrees{50.35, -3.6}};
  scenario.speedKnots = 3000.0;
  scenario.framesPerSecond = 4.0;  // 0.25 s a frame: a traffic scan every 21 frames
  scenario.frameCount = frameCount;
  scenario.traffic = tolvern_host::Scenario::SpreadTraffic(6);
  scenario.keys = {tolvern_host::KeyEvent{0, kKeyX}};
  scenario.clicks = {tolvern_host::ClickEvent{frameCount / 2, 190, 45}};
  tolvern_test::TraceCapture trace;
  return tolvern_host::RunScenario(options);
}

TEST(Repeatability, SameScenarioGivesTheSameFramesAndCalls) {
  if (!WorldDataPresent(kCornwall)) {
    GTEST_SKIP() << MissingDataMessage(kCornwall);
  }
  const std::int32_t frames = 2 * static_cast<std::int32_t>(WorldCoast(kCornwall).chunkCount) + 20;
  const RunResult first = RunFlight(frames);
  const RunResult second = RunFlight(frames);
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_TRUE(first.guardsIntact);
  // The host saw nothing a real host would object to.
  EXPECT_TRUE(first.trappedSlots.empty());
  EXPECT_TRUE(first.protocolErrors.empty()) << first.protocolErrors.front();
  EXPECT_EQ(first.leakedObjectLists, 0U);
  ASSERT_EQ(first.framesDrawn, frames);
  ASSERT_EQ(first.frames.size(), second.frames.size());
  for (std::size_t k = 0; k < first.frames.size(); ++k) {
    EXPECT_EQ(first.frames[k].frameIndex, second.frames[k].frameIndex);
    EXPECT_TRUE(first.frames[k].image.pixels == second.frames[k].image.pixels) << "frame " << k;
  }
  const std::string firstLog = tolvern_host::RenderLog(first.log);
  EXPECT_EQ(firstLog, tolvern_host::RenderLog(second.log));

  // The run did change the picture and did scan for traffic, so sameness
  // is not that of an idle map.
  EXPECT_FALSE(first.frames.front().image.pixels == first.frames.back().image.pixels);
  EXPECT_NE(firstLog.find("HostGetObjectList"), std::string::npos);
}

}  // namespace
}  // namespace endtoend
