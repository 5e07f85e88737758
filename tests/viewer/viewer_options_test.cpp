/*
 * Checks how the viewer's command line becomes a ViewerOptions, without starting a session.
 * ParseViewerOptions takes the arguments and a fallback plug-in path, fills the given options and
 * returns an empty string, or else a message naming what it refused. One test covers accepted
 * values and defaults, the other the refusals.
 */
#include "viewer_options.h"

#include <gtest/gtest.h>

namespace tolvern_host::viewer {
namespace {

TEST(ViewerOptions, ReadsTheScenarioAndWindowOptions) {
  ViewerOptions options;
  // The scale of 4 and rate of 60 differ from the defaults of 3 and 30 checked below, so an
  // ignored option would show.
  ASSERT_EQ(ParseViewerOptions({"--plugin",    "/p/TOLVERN-0.1.1.so",
                                "--workdir",   "/data",
                                "--resources", "/res",
                                "--position",  "-33.5,151.25",
                                "--heading",   "270",
                                "--speed",     "+450",
                                "--traffic",   "12",
                                "--reference", "-3",
                                "--trace",     "/dev/null",
                                "--scale",     "4",
                                "--fps",       "60",
                                "--shots",     "/tmp/s",
                                "--script",    "/tmp/run.txt"},
                               "default.so", options),
            "");
  const SessionSetup& s = options.session;
  EXPECT_EQ(s.pluginPath, "/p/TOLVERN-0.1.1.so");
  EXPECT_EQ(s.workingDirectory, "/data");
  EXPECT_EQ(s.resourcesFolder, "/res");
  EXPECT_EQ(s.start.latitude, -33.5);
  EXPECT_EQ(s.start.longitude, 151.25);
  EXPECT_EQ(s.headingDegrees, 270.0);
  EXPECT_EQ(s.speedKnots, 450.0);
  EXPECT_EQ(s.trafficCount, 12);
  // A leading dash does not make a value an option: "-3" is taken as the number for --reference,
  // as "-33.5,151.25" is for --position.
  EXPECT_EQ(s.referenceNumber, -3);
  EXPECT_EQ(options.traceFile, "/dev/null");
  EXPECT_EQ(options.scale, 4);
  EXPECT_EQ(options.framesPerSecond, 60);
  EXPECT_EQ(options.shotFolder, "/tmp/s");
  EXPECT_EQ(options.scriptFile, "/tmp/run.txt");
  EXPECT_FALSE(options.help);

  ViewerOptions defaults;
  ASSERT_EQ(ParseViewerOptions({}, "beside/TOLVERN-0.1.1.so", defaults), "");
  // With no --plugin the path comes from the second argument; above, --plugin overrode
  // "default.so".
  EXPECT_EQ(defaults.session.pluginPath, "beside/TOLVERN-0.1.1.so");
  EXPECT_EQ(defaults.scale, 3);
  EXPECT_EQ(defaults.framesPerSecond, 30);
  EXPECT_EQ(defaults.session.start.latitude, 47.0);
  ViewerOptions help;
  // Asking for help counts as success, even with an empty fallback path.
  ASSERT_EQ(ParseViewerOptions({"--help"}, "", help), "");
  EXPECT_TRUE(help.help);
}

TEST(ViewerOptions, RefusesBadValuesByName) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Scales 1 and 5 lie just outside the accepted 2 to 4. "3x" must not pass as 3, and "nan" is
  // refused although the standard number parsers read it.
  const Case cases[] = {
      {{"--scale", "1"}, "bad value for --scale: \"1\" (2, 3 or 4)"},
      {{"--scale", "5"}, "bad value for --scale: \"5\""},
      {{"--scale", "3x"}, "bad value for --scale: \"3x\""},
      {{"--fps", "0"}, "bad value for --fps: \"0\""},
      {{"--speed", "-50"}, "bad value for --speed: \"-50\""},
      {{"--speed", "nan"}, "bad value for --speed: \"nan\""},
      {{"--traffic", "201"}, "bad value for --traffic: \"201\""},
      {{"--position", "47"}, "bad value for --position: \"47\" (LAT,LON in degrees)"},
      {{"--heading", ""}, "bad value for --heading"},
      {{"--reference", "7.5"}, "bad value for --reference"},
      {{"--scale"}, "--scale needs a value"},
      {{"--route", "1,2;3,4"}, "unknown option --route"},
      {{"extra"}, "unexpected argument \"extra\""},
  };
  for (const Case& c : cases) {
    ViewerOptions options;
    std::string error = ParseViewerOptions(c.arguments, "", options);
    // Searching backwards from position 0 can match only at the very start, so a message may go on
    // after the part given, as with the hint "(2, 3 or 4)" that just the first case spells out.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.arguments[0] << " gave: " << error;
  }
}

}  // namespace
}  // namespace tolvern_host::viewer
