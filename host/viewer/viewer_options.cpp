/*
 * Turns the viewer's command line into a ViewerOptions and produces its help text, both from one
 * option table, so an option added to the table reaches parsing and help together. Each table
 * entry ties an option name to a field of the caller's options, including the nested session that
 * later starts the plug-in. Parsing sets the plug-in default, lets the table read the arguments,
 * then turns a reported fault into a message; an empty message means success. The key summary at
 * the end of the help is plain text, separate from the table.
 */
#include "viewer_options.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "option_reader.h"

#include "scenario.h"

namespace tolvern_host::viewer {

namespace {

constexpr std::size_t kHelpColumn = 24;

option_reader::OptionTable ViewerOptionsTable(ViewerOptions& options) {
  // The --position lambda captures this reference, which binds to the caller's object and not to a
  // local, so it outlives this function. The options object must still exist whenever the returned
  // table is used.
  SessionSetup& session = options.session;
  option_reader::OptionTable table;
  // Limits come from constants, but the help and error texts spell out their numbers and defaults
  // by hand: changing kMaximumObjects, kMaximumSpeedKnots, the scale limits or a field's initial
  // value means editing the strings too. The speed test also rejects NaN, since both comparisons
  // must hold.
  table.Text("--plugin", "PATH", "the plug-in library (default: TOLVERN-0.1.1 beside this program)", session.pluginPath)
      .Text("--workdir", "DIR", "current directory while loading: where data/ lives", session.workingDirectory)
      .Text("--resources", "DIR", "folder with FTTINY7.RAW and BEZL_W_10.PBM", session.resourcesFolder)
      .Custom(
          "--position", "LAT,LON", "own start position in degrees, east and north positive (default 47,8)",
          [&session](const std::string& value, std::string&) { return ParsePosition(value, session.start); },
          "LAT,LON in degrees")
      .Real("--heading", "DEG", "initial heading, degrees true (default 0)", session.headingDegrees, "degrees")
      .Real("--speed", "KNOTS", "initial speed (default 0)", session.speedKnots, "knots, from 0 to 3000",
            [](double knots) { return knots >= 0.0 && knots <= kMaximumSpeedKnots; })
      .Whole("--traffic", "N", "N objects around the start, as tolvern-host places them", session.trafficCount, 0,
             TrafficField::kMaximumObjects, "a count from 0 to 200")
      .Whole("--reference", "N", "reference number for DLLInitPrivate (default 7)", session.referenceNumber,
             std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "a 32-bit integer")
      .Text("--trace", "FILE",
            "send the plug-in's standard output to FILE (e.g. /dev/null);\n"
            "this program's own output then goes to standard error",
            options.traceFile)
      .Whole("--scale", "N", "window pixels per map pixel, 2 to 4 (default 3)", options.scale, kMinimumScale,
             kMaximumScale, "2, 3 or 4")
      .Whole("--fps", "N", "frame rate cap, 1 to 240 (default 30)", options.framesPerSecond, 1, 240,
             "frames per second, 1 to 240")
      .Text("--shots", "DIR", "where P and F12 save the map as map-NNNN.png (default: here)", options.shotFolder)
      .Text("--script", "FILE", "input fed in as if typed: wait MS, key NAME, click X Y, quit", options.scriptFile)
      .Flag("--help", "this text", options.help)
      .Alias("-h", "--help");
  return table;
}

}  // namespace

std::string ViewerUsage() {
  // Building the table needs fields to bind to, even when only its help is wanted.
  ViewerOptions unused;
  return "usage: tolvern-viewer [options]\n"
         "Runs the plug-in in a window, as the host would, in real time.\n"
         "\n" +
         ViewerOptionsTable(unused).Help(kHelpColumn) +
         "\n"
         "Keys: X and D open and close the map (every letter goes to the plug-in as its\n"
         "upper-case code); left/right turn by 5 degrees, up/down change speed by 50 knots;\n"
         "+ and - add and remove traffic; P or F12 save the map picture; Esc quits.\n"
         "Clicks on the map go to the plug-in: the close box, and the zoom band below it.\n";
}

std::string ParseViewerOptions(const std::vector<std::string>& arguments, const std::string& pluginDefault,
                               ViewerOptions& options) {
  // Must come before Read, or it would overwrite a path given with --plugin.
  options.session.pluginPath = pluginDefault;
  const option_reader::Fault fault = ViewerOptionsTable(options).Read(arguments);
  // The viewer takes no operands, and names a word that is no "--" option
  // as an argument it did not expect.
  const auto unexpected = [](const std::string& word) { return "unexpected argument \"" + word + "\" (see --help)"; };
  using Kind = option_reader::Fault::Kind;
  if (fault.kind == Kind::kStrayArgument) {
    return unexpected(fault.value);
  }
  // rfind with position 0 tests only the start of the word: an unknown "-x" gets the "unexpected
  // argument" message, while "--x" falls through to FaultText.
  if (fault.kind == Kind::kUnknownOption && fault.option.rfind("--", 0) != 0) {
    return unexpected(fault.option);
  }
  if (fault) {
    return option_reader::FaultText(fault, option_reader::Wording::kStandIn);
  }
  return {};
}

}  // namespace tolvern_host::viewer
