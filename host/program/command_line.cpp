/*
 * Turns argument lists into ProgramOptions. One option table ties option names to help texts and
 * targets, and serves both the parsing in ParseCommandLine and the list in UsageText. Handlers for
 * compound values split the text themselves and replace or extend parts of the scenario. Once all
 * arguments are read, ParseCommandLine checks options against each other and builds the traffic
 * from the counts. Batch lines go through SplitBatchLine first and then take the same path.
 */
#include "command_line.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "option_reader.h"

namespace tolvern_host {

namespace {

// A number field of an option: read as the option reader reads numbers.
bool ParseInt(const std::string& text, std::int32_t& value) {
  // Read at 64 bits so that 2147483648 is refused rather than wrapped; value is unchanged on
  // failure.
  std::int64_t number = 0;
  if (!option_reader::ReadWholeNumber(text, number) || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(number);
  return true;
}

// Appends to frames, and numbers before a bad one stay in it, so the caller clears the list first.
// In "0,50,100" the pieces start at 0, 2 and 5; the last end is the text's size, 8, so start
// becomes 9 and the loop ends.
bool ParseFrameList(const std::string& text, std::vector<std::int32_t>& frames) {
  std::size_t start = 0;
  // With <=, the empty piece after a trailing comma reaches ParseInt instead of being skipped.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::int32_t frame = 0;
    if (!ParseInt(text.substr(start, end - start), frame) || frame < 0) return false;
    frames.push_back(frame);
    start = end + 1;
  }
  return !frames.empty();
}

constexpr std::int64_t kMostInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kHelpColumn = 24;

}  // namespace

bool IsLowerCaseLetter(const std::string& text) { return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z'; }

// A number is tried first, so "5" means code 5, not the character's 53, while "#" gives 35. code
// is set only on success.
bool ParseKeyCode(const std::string& text, std::int32_t& code) {
  if (ParseInt(text, code)) {
    return true;
  }
  if (IsLowerCaseLetter(text)) {
    return false;
  }
  // Printable ASCII without the space. The cast keeps bytes above 0x7F from turning negative where
  // char is signed.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) > 0x20 && static_cast<unsigned char>(text[0]) < 0x7F) {
    code = static_cast<unsigned char>(text[0]);
    return true;
  }
  return false;
}

// The text joins at compile time, so both macros must expand to string literals.
const char* VersionText() { return "tolvern-host " TOLVERN_VERSION " (plug-in " TOLVERN_PLUGIN_NAME ")\n"; }

// The handlers keep references into options, so options must outlive the table. Conflicts between
// options are left to ParseCommandLine, since arguments may come in either order.
option_reader::OptionTable ProgramOptionsTable(ProgramOptions& options) {
  Scenario& scenario = options.run.scenario;
  RunOptions& run = options.run;
  option_reader::OptionTable table;
  table.Text("--plugin", "PATH", "the plug-in library (default: TOLVERN-0.1.1 beside this program)", run.pluginPath)
      .Text("--workdir", "DIR", "current directory while loading: where data/ lives", run.workingDirectory)
      .Text("--resources", "DIR", "folder with FTTINY7.RAW and BEZL_W_10.PBM", run.resourcesFolder)
      .Custom(
          "--position", "LAT,LON", "own position in degrees, east and north positive",
          [&options, &scenario](const std::string& text, std::string&) {
            GeoDegrees position;
            if (!ParsePosition(text, position)) return false;
            // Replaces the route with a single point. --route writes the same field, so the two
            // flags let ParseCommandLine notice when both were given, whichever came last.
            scenario.route = {position};
            options.positionGiven = true;
            return true;
          },
          "LAT,LON in degrees")
      .Custom(
          "--route", "\"LAT,LON;...\"", "waypoints flown in order at --speed",
          [&options, &scenario](const std::string& text, std::string&) {
            if (!ParseRoute(text, scenario.route)) return false;
            options.routeGiven = true;
            return true;
          },
          "LAT,LON;LAT,LON;... in degrees")
      .Real("--speed", "KNOTS", "ground speed along the route (default 0)", scenario.speedKnots, "knots, not negative",
            [](double knots) { return knots >= 0.0; })
      .Whole("--traffic", "N", "N objects around the own vehicle, every third beyond reach", options.trafficCount, 0,
             10000, "a count from 0 to 10000")
      .Whole("--escort", "N", "N objects that keep around the own vehicle as it flies", options.escortCount, 0, 10000,
             "a count from 0 to 10000")
      .Whole("--frames", "N", "frames to run (default 1)", scenario.frameCount, 0, kMostInt32, "a count, not negative")
      .Real("--fps", "R", "frame rate (default 20); frame time is 1/R seconds", scenario.framesPerSecond,
            "frames per second, above 0", [](double fps) { return fps > 0.0; })
      .Custom(
          "--key", "FRAME:CODE",
          "key press before that frame's drawing; CODE a number or\n"
          "one character, upper case as a host gives it (0:X opens the\n"
          "map, 0:D closes it); repeatable",
          [&scenario](const std::string& text, std::string& why) {
            const std::size_t colon = text.find(':');
            KeyEvent key;
            // Comes before the general check so that why can name the correction: "10:x" suggests
            // 10:X or the number 120. The number form is not refused, so 10:120 still gets
            // through.
            if (colon != std::string::npos && IsLowerCaseLetter(text.substr(colon + 1))) {
              const char letter = text[colon + 1];
              const auto upper = static_cast<char>(letter - 'a' + 'A');
              why = option_reader::BadValueText("--key", text,
                                                std::string("a host gives upper-case key codes: ") +
                                                    text.substr(0, colon + 1) + upper + ", or the number " +
                                                    std::to_string(static_cast<int>(letter)));
              return false;
            }
            if (colon == std::string::npos || !ParseInt(text.substr(0, colon), key.frame) || key.frame < 0 ||
                !ParseKeyCode(text.substr(colon + 1), key.keyCode)) {
              return false;
            }
            scenario.keys.push_back(key);
            return true;
          },
          "FRAME:CODE, e.g. 0:X or 10:68")
      .Custom(
          "--click", "FRAME:X,Y", "mouse click in the map window; repeatable",
          [&scenario](const std::string& text, std::string&) {
            const std::size_t colon = text.find(':');
            // Searches from the colon on, so that the comma lies behind it. In "50:185,40" the
            // colon is at 2 and the comma at 6, which gives x the 3 characters 185. Only the frame
            // is held to zero or above.
            const std::size_t comma = text.find(',', colon == std::string::npos ? 0 : colon);
            ClickEvent click;
            if (colon == std::string::npos || comma == std::string::npos ||
                !ParseInt(text.substr(0, colon), click.frame) || click.frame < 0 ||
                !ParseInt(text.substr(colon + 1, comma - colon - 1), click.x) ||
                !ParseInt(text.substr(comma + 1), click.y)) {
              return false;
            }
            scenario.clicks.push_back(click);
            return true;
          },
          "FRAME:X,Y, e.g. 50:185,40")
      .Text("--out", "DIR", "write the presented frames as DIR/frame-NNNN.png", scenario.outputFolder)
      .Flag("--raw", "also DIR/frame-NNNN.rgba (R, G, B, 255 per pixel)", run.writeRaw)
      .Whole("--every", "N", "write (and animate) only every Nth frame: frames 0, N, 2N, ...", run.outputEvery, 1,
             kMostInt32, "a count, at least 1")
      .Text("--gif", "FILE", "all presented frames as an animated GIF", run.gifFile)
      .Text("--contact-sheet", "FILE", "selected frames tiled into one PNG", run.contactSheetFile)
      .Custom(
          "--sheet-frames", "LIST", "frame numbers for the sheet, e.g. 0,50,100",
          [&run](const std::string& text, std::string&) {
            // A repeated --sheet-frames replaces the earlier list, while --key and --click add to
            // theirs. A batch line can thus override a list shared by all lines.
            run.sheetFrames.clear();
            return ParseFrameList(text, run.sheetFrames);
          },
          "frame numbers separated by commas")
      .Whole("--sheet-every", "N", "without --sheet-frames: every Nth frame (default 10)", run.sheetEvery, 1,
             kMostInt32, "a count above 0")
      .Whole("--reference", "N", "reference number for DLLInitPrivate (default 7)", run.referenceNumber,
             std::numeric_limits<std::int32_t>::min(), kMostInt32, "a 32-bit integer")
      .Text("--log", "FILE", "write the call log to FILE", run.logFile)
      .Flag("--print-log", "print the call log", options.printLog)
      .Text("--trace", "FILE",
            "send the plug-in's standard output to FILE (e.g. /dev/null);\n"
            "this program's own output then goes to standard error",
            options.traceFile)
      .Text("--batch", "FILE",
            "run one scenario per line of FILE (these options, without\n"
            "--batch), all in this process; exit with the worst status;\n"
            "options beside --batch apply to every line, before its own",
            options.batchFile)
      .Flag("--version", "the program's version", options.version)
      .Flag("--help", "this text", options.help)
      .Alias("-h", "--help")
      .Others([&run](const std::string& option, const std::string& value, std::string& why) {
        // These options have their own parser and their own help text, which UsageText puts after
        // the table's.
        return hostile::ParseHostileOption(option, value, run.hostile, why);
      });
  return table;
}

// The option list of --help, from the options' declarations.
std::string OptionList() {
  // The declarations need variables to refer to, so this object serves as their target until the
  // text is made.
  ProgramOptions unused;
  return ProgramOptionsTable(unused).Help(kHelpColumn);
}

const char* UsageText() {
  static const std::string text =
      std::string(
          "usage: tolvern-host [options]\n"
          "Runs the plug-in through its life as the host would: load, DLLGetSDKVersion,\n"
          "DLLInitPrivate, DLLInit, the frames, DLLKill, unload.\n"
          "\n") +
      OptionList() + "\n" + hostile::HostileUsageText() +
      std::string(
          "\n"
          "Exit status: 0 when the run was clean, 1 when the plug-in called an unused\n"
          "service slot, wrote outside the canvas or broke the host's rules, 2 on bad\n"
          "options, 3 when the plug-in could not be loaded, 4 when a call did not return\n"
          "within --call-timeout or this program failed itself (it ran out of memory or\n"
          "could not write an output).\n"
          "Example: tolvern-host --position 47.4,8.5 --frames 120 --key 0:X --click 60:185,40 --out frames\n");
  return text.c_str();
}

// On failure options may be partly filled, since values are stored while the arguments are read;
// the caller should not run with it.
std::string ParseCommandLine(const std::vector<std::string>& arguments, ProgramOptions& options) {
  if (const option_reader::Fault fault = ProgramOptionsTable(options).Read(arguments)) {
    return option_reader::FaultText(fault, option_reader::Wording::kStandIn);
  }
  Scenario& scenario = options.run.scenario;
  if (options.run.hostile.standardOutput != hostile::StandardOutputMode::Unchanged) {
    if (!options.traceFile.empty()) return "give either --stdout or --trace, not both";
    // Nobody reads the full pipe, so a write to it could block for good. A timeout of 0 or less,
    // even one given on purpose, therefore becomes 10 seconds.
    if (options.run.hostile.standardOutput == hostile::StandardOutputMode::FullPipe &&
        options.run.hostile.callTimeoutSeconds <= 0.0) {
      options.run.hostile.callTimeoutSeconds = 10.0;
    }
  }
  if (options.positionGiven && options.routeGiven) {
    return "give either --position or --route, not both";
  }
  // A route of one waypoint is only a place to stay, so it needs no speed.
  if (options.routeGiven && scenario.route.size() > 1 && scenario.speedKnots <= 0.0) {
    return "--route needs a --speed above 0";
  }
  // Done after reading, when both counts are final. The spread objects replace any earlier list,
  // and the escorts follow them.
  scenario.traffic = Scenario::SpreadTraffic(options.trafficCount);
  const std::vector<TrafficSpec> escorts = Scenario::EscortTraffic(options.escortCount);
  scenario.traffic.insert(scenario.traffic.end(), escorts.begin(), escorts.end());
  return {};
}

// Quotes switch grouping on and off anywhere in a word and are dropped, and a backslash has no
// special meaning: --out "my dir"/a gives --out and my dir/a. Words completed before an unclosed
// quote stay in arguments.
bool SplitBatchLine(const std::string& line, std::vector<std::string>& arguments) {
  arguments.clear();
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote starts a word even with nothing inside, so "" yields an empty argument.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inWord) {
        arguments.push_back(current);
        current.clear();
        inWord = false;
      }
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) {
    arguments.push_back(current);
  }
  return !quoted;
}

}  // namespace tolvern_host
