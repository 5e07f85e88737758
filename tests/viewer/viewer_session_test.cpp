// The viewer's session with the built plug-in, in-process: the same calls
// the window program makes for keys, clicks and frames.
#include "viewer_session.h"

#include <gtest/gtest.h>

#include "stand_in_test_fixture.h"

namespace tolvern_host::viewer {
namespace {

constexpr std::uint32_t kCrossColour = 0x00FF0000;

SessionSetup FixtureSetup() {
  SessionSetup setup;
  setup.pluginPath = PLUGIN_PATH;
  setup.workingDirectory = VIEWER_FIXTURE_DIR;  // data/ with a few polylines
  setup.start = GeoDegrees{47.0, 8.0};
  return setup;
}

bool CrossAtCentre(const RgbImage& frame) {
  for (std::int32_t i = 95; i <= 105; ++i) {
    if (frame.at(i, 100) != kCrossColour || frame.at(100, i) != kCrossColour) {
      return false;
    }
  }
  return true;
}

TEST(ViewerSession, KeysAndClicksDriveTheMapWindow) {
  ViewerSession session;
  ASSERT_EQ(session.Start(FixtureSetup()), "");
  EXPECT_FALSE(session.mapOpen());
  EXPECT_FALSE(session.Frame(0.033));    // nothing drawn while closed
  EXPECT_FALSE(session.Click(185, 40));  // no window to deliver the click to
  EXPECT_EQ(session.lastPresented().width, 0);

  session.KeyPress(88);  // "X"
  ASSERT_TRUE(session.mapOpen());
  ASSERT_TRUE(session.Frame(0.033));
  EXPECT_EQ(session.framesDrawn(), 1);
  ASSERT_EQ(session.lastPresented().width, 200);
  EXPECT_TRUE(CrossAtCentre(session.lastPresented()));
  EXPECT_EQ(session.lastCaption(), "RANGE 150 NM");

  EXPECT_TRUE(session.Click(185, 40));  // the zoom band
  session.Frame(0.033);
  EXPECT_EQ(session.lastCaption(), "RANGE 075 NM");

  EXPECT_TRUE(session.Click(190, 25));  // the close box
  EXPECT_FALSE(session.mapOpen());
  EXPECT_FALSE(session.Frame(0.033));
  EXPECT_EQ(session.framesDrawn(), 2);

  session.KeyPress(88);
  EXPECT_TRUE(session.mapOpen());
  session.KeyPress(68);  // "D"
  EXPECT_FALSE(session.mapOpen());
  EXPECT_TRUE(session.TakeFaults().empty());
  ExpectCleanHost(session.host());
}

TEST(ViewerSession, TheHostReportsTheFlightAndTheTraffic) {
  SessionSetup setup = FixtureSetup();
  setup.headingDegrees = 90.0;
  setup.speedKnots = 360.0;
  setup.trafficCount = 4;
  ViewerSession session;
  ASSERT_EQ(session.Start(setup), "");
  EXPECT_EQ(session.traffic().size(), 4u);
  EXPECT_EQ(session.host().world().objects.size(), 4u);
  session.traffic().Add(session.flight().position());
  session.Frame(10.0);  // the map closed: the vehicle still flies on
  // 360 knots for 10 s: one nautical mile east, as the host reports it.
  host_abi::OwnPosition reported = session.host().world().ownPosition;
  GeoDegrees at = DegreesFromHostPosition(reported.latitude, reported.longitude);
  EXPECT_NEAR(GreatCircleFeet(GeoDegrees{47.0, 8.0}, at), kFeetPerNauticalMile, 1.0);
  EXPECT_GT(at.longitude, 8.0);
  EXPECT_EQ(session.host().world().objects.size(), 5u);

  session.KeyPress(88);
  session.Frame(0.0);  // a frame with no time passed reports 0 seconds
  EXPECT_TRUE(session.TakeFaults().empty());
  ExpectCleanHost(session.host());
}

TEST(ViewerSession, StopReleasesTheOpenWindowAndAllowsANewSession) {
  {
    ViewerSession session;
    ASSERT_EQ(session.Start(FixtureSetup()), "");
    session.KeyPress(88);
    session.Frame(0.05);
    session.Stop();  // the window's data released before DLLKill (LeakSanitizer sees it otherwise)
    EXPECT_FALSE(session.running());
    EXPECT_FALSE(session.mapOpen());
    session.Stop();
    session.KeyPress(88);  // nothing loaded: ignored
    EXPECT_FALSE(session.Frame(0.05));
  }
  ViewerSession again;  // one stand-in at a time: the first is gone
  ASSERT_EQ(again.Start(FixtureSetup()), "");
  again.KeyPress(88);
  ASSERT_TRUE(again.Frame(0.05));
  EXPECT_TRUE(CrossAtCentre(again.lastPresented()));
}

TEST(ViewerSession, AMissingPluginIsReported) {
  SessionSetup setup = FixtureSetup();
  setup.pluginPath = "/nonexistent/TOLVERN-0.1.1.so";
  ViewerSession session;
  std::string error = session.Start(setup);
  EXPECT_NE(error.find("/nonexistent/TOLVERN-0.1.1.so"), std::string::npos) << error;
  EXPECT_FALSE(session.running());
  ViewerSession next;  // the failed start left no stand-in behind
  EXPECT_EQ(next.Start(FixtureSetup()), "");
}

}  // namespace
}  // namespace tolvern_host::viewer
