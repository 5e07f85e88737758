#include "command_line.h"

#include <charconv>
#include <cmath>

namespace tolvern_host {

namespace {

bool ParseInt(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
  return ec == std::errc{} && ptr == text.data() + text.size() && std::isfinite(value);
}

bool ParseFrameList(const std::string& text, std::vector<std::int32_t>& frames) {
  std::size_t start = 0;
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

}  // namespace

bool IsLowerCaseLetter(const std::string& text) { return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z'; }

bool ParseKeyCode(const std::string& text, std::int32_t& code) {
  if (ParseInt(text, code)) {
    return true;
  }
  if (IsLowerCaseLetter(text)) {
    return false;
  }
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) > 0x20 && static_cast<unsigned char>(text[0]) < 0x7F) {
    code = static_cast<unsigned char>(text[0]);
    return true;
  }
  return false;
}

const char* VersionText() { return "tolvern-host " TOLVERN_VERSION " (plug-in " TOLVERN_PLUGIN_NAME ")\n"; }

const char* UsageText() {
  static const std::string text =
      std::string(
          "usage: tolvern-host [options]\n"
          "Runs the plug-in through its life as the host would: load, DLLGetSDKVersion,\n"
          "DLLInitPrivate, DLLInit, the frames, DLLKill, unload.\n"
          "\n"
          "  --plugin PATH         the plug-in library (default: TOLVERN-0.1.1 beside this program)\n"
          "  --workdir DIR         current directory while loading: where data/ lives\n"
          "  --resources DIR       folder with FTTINY7.RAW and BEZL_W_10.PBM\n"
          "  --position LAT,LON    own position in degrees, east and north positive\n"
          "  --route \"LAT,LON;...\" waypoints flown in order at --speed\n"
          "  --speed KNOTS         ground speed along the route (default 0)\n"
          "  --traffic N           N objects around the own vehicle, every third beyond reach\n"
          "  --escort N            N objects that keep around the own vehicle as it flies\n"
          "  --frames N            frames to run (default 1)\n"
          "  --fps R               frame rate (default 20); frame time is 1/R seconds\n"
          "  --key FRAME:CODE      key press before that frame's drawing; CODE a number or\n"
          "                        one character, upper case as a host gives it (0:X opens the\n"
          "                        map, 0:D closes it); repeatable\n"
          "  --click FRAME:X,Y     mouse click in the map window; repeatable\n"
          "  --out DIR             write the presented frames as DIR/frame-NNNN.png\n"
          "  --raw                 also DIR/frame-NNNN.rgba (R, G, B, 255 per pixel)\n"
          "  --every N             write (and animate) only every Nth frame: frames 0, N, 2N, ...\n"
          "  --gif FILE            all presented frames as an animated GIF\n"
          "  --contact-sheet FILE  selected frames tiled into one PNG\n"
          "  --sheet-frames LIST   frame numbers for the sheet, e.g. 0,50,100\n"
          "  --sheet-every N       without --sheet-frames: every Nth frame (default 10)\n"
          "  --reference N         reference number for DLLInitPrivate (default 7)\n"
          "  --log FILE            write the call log to FILE\n"
          "  --print-log           print the call log\n"
          "  --trace FILE          send the plug-in's standard output to FILE (e.g. /dev/null);\n"
          "                        this program's own output then goes to standard error\n"
          "  --batch FILE          run one scenario per line of FILE (these options, without\n"
          "                        --batch), all in this process; exit with the worst status;\n"
          "                        options beside --batch apply to every line, before its own\n"
          "  --version             the program's version\n"
          "  --help                this text\n"
          "\n") +
      hostile::HostileUsageText() +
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

std::string ParseCommandLine(const std::vector<std::string>& arguments, ProgramOptions& options) {
  Scenario& scenario = options.run.scenario;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    std::string text;
    auto bad = [&](const char* what) { return "bad value for " + option + ": \"" + text + "\" (" + what + ")"; };

    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--raw") {
      options.run.writeRaw = true;
    } else if (option == "--print-log") {
      options.printLog = true;
    } else if (option == "--plugin" || option == "--workdir" || option == "--resources" || option == "--position" ||
               option == "--route" || option == "--speed" || option == "--traffic" || option == "--frames" ||
               option == "--fps" || option == "--key" || option == "--click" || option == "--out" ||
               option == "--log" || option == "--trace" || option == "--gif" || option == "--contact-sheet" ||
               option == "--sheet-frames" || option == "--sheet-every" || option == "--reference" ||
               option == "--every" || option == "--batch" || option == "--escort") {
      if (!value(text)) {
        return option + " needs a value";
      }
      if (option == "--plugin") {
        options.run.pluginPath = text;
      } else if (option == "--workdir") {
        options.run.workingDirectory = text;
      } else if (option == "--resources") {
        options.run.resourcesFolder = text;
      } else if (option == "--position") {
        GeoDegrees position;
        if (!ParsePosition(text, position)) return bad("LAT,LON in degrees");
        scenario.route = {position};
        options.positionGiven = true;
      } else if (option == "--route") {
        if (!ParseRoute(text, scenario.route)) return bad("LAT,LON;LAT,LON;... in degrees");
        options.routeGiven = true;
      } else if (option == "--speed") {
        if (!ParseReal(text, scenario.speedKnots) || scenario.speedKnots < 0.0) return bad("knots, not negative");
      } else if (option == "--traffic") {
        if (!ParseInt(text, options.trafficCount) || options.trafficCount < 0 || options.trafficCount > 10000) {
          return bad("a count from 0 to 10000");
        }
      } else if (option == "--frames") {
        if (!ParseInt(text, scenario.frameCount) || scenario.frameCount < 0) return bad("a count, not negative");
      } else if (option == "--fps") {
        if (!ParseReal(text, scenario.framesPerSecond) || scenario.framesPerSecond <= 0.0) {
          return bad("frames per second, above 0");
        }
      } else if (option == "--key") {
        std::size_t colon = text.find(':');
        KeyEvent key;
        if (colon != std::string::npos && IsLowerCaseLetter(text.substr(colon + 1))) {
          const char letter = text[colon + 1];
          const auto upper = static_cast<char>(letter - 'a' + 'A');
          return bad((std::string("a host gives upper-case key codes: ") + text.substr(0, colon + 1) + upper +
                      ", or the number " + std::to_string(static_cast<int>(letter)))
                         .c_str());
        }
        if (colon == std::string::npos || !ParseInt(text.substr(0, colon), key.frame) || key.frame < 0 ||
            !ParseKeyCode(text.substr(colon + 1), key.keyCode)) {
          return bad("FRAME:CODE, e.g. 0:X or 10:68");
        }
        scenario.keys.push_back(key);
      } else if (option == "--click") {
        std::size_t colon = text.find(':');
        std::size_t comma = text.find(',', colon == std::string::npos ? 0 : colon);
        ClickEvent click;
        if (colon == std::string::npos || comma == std::string::npos || !ParseInt(text.substr(0, colon), click.frame) ||
            click.frame < 0 || !ParseInt(text.substr(colon + 1, comma - colon - 1), click.x) ||
            !ParseInt(text.substr(comma + 1), click.y)) {
          return bad("FRAME:X,Y, e.g. 50:185,40");
        }
        scenario.clicks.push_back(click);
      } else if (option == "--out") {
        scenario.outputFolder = text;
      } else if (option == "--log") {
        options.run.logFile = text;
      } else if (option == "--trace") {
        options.traceFile = text;
      } else if (option == "--escort") {
        if (!ParseInt(text, options.escortCount) || options.escortCount < 0 || options.escortCount > 10000) {
          return bad("a count from 0 to 10000");
        }
      } else if (option == "--batch") {
        options.batchFile = text;
      } else if (option == "--every") {
        if (!ParseInt(text, options.run.outputEvery) || options.run.outputEvery < 1) return bad("a count, at least 1");
      } else if (option == "--gif") {
        options.run.gifFile = text;
      } else if (option == "--contact-sheet") {
        options.run.contactSheetFile = text;
      } else if (option == "--sheet-frames") {
        options.run.sheetFrames.clear();
        if (!ParseFrameList(text, options.run.sheetFrames)) return bad("frame numbers separated by commas");
      } else if (option == "--sheet-every") {
        if (!ParseInt(text, options.run.sheetEvery) || options.run.sheetEvery < 1) return bad("a count above 0");
      } else if (option == "--reference") {
        if (!ParseInt(text, options.run.referenceNumber)) return bad("a 32-bit integer");
      }
    } else if (hostile::ParseHostileOption(option, i + 1 < arguments.size() ? arguments[i + 1] : std::string(),
                                           options.run.hostile, text)) {
      if (i + 1 >= arguments.size()) return option + " needs a value";
      ++i;
      if (!text.empty()) return text;
    } else {
      return "unknown option " + option + " (see --help)";
    }
  }
  if (options.run.hostile.standardOutput != hostile::StandardOutputMode::Unchanged) {
    if (!options.traceFile.empty()) return "give either --stdout or --trace, not both";
    if (options.run.hostile.standardOutput == hostile::StandardOutputMode::FullPipe &&
        options.run.hostile.callTimeoutSeconds <= 0.0) {
      options.run.hostile.callTimeoutSeconds = 10.0;
    }
  }
  if (options.positionGiven && options.routeGiven) {
    return "give either --position or --route, not both";
  }
  if (options.routeGiven && scenario.route.size() > 1 && scenario.speedKnots <= 0.0) {
    return "--route needs a --speed above 0";
  }
  scenario.traffic = Scenario::SpreadTraffic(options.trafficCount);
  const std::vector<TrafficSpec> escorts = Scenario::EscortTraffic(options.escortCount);
  scenario.traffic.insert(scenario.traffic.end(), escorts.begin(), escorts.end());
  return {};
}

bool SplitBatchLine(const std::string& line, std::vector<std::string>& arguments) {
  arguments.clear();
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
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
