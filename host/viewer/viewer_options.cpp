/*
 * Reads the command line into a ViewerOptions in one walk over the arguments, taking each option
 * except help together with the value after it. Small readers turn text into checked numbers, and
 * the first bad argument ends the walk with a message. Options read before that point are already
 * stored, so the result is fit for use only when the returned string is empty. Paths are stored as
 * given and not opened here.
 */
#include "viewer_options.h"

#include <charconv>
#include <cmath>

#include "scenario.h"

namespace tolvern_host::viewer {

namespace {

// Number fields are read without the process locale, as tolvern-host reads them.
template <typename T>
bool ReadNumber(const std::string& text, T& value) {
  if (text.empty()) {
    return false;
  }
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+5" reads as 5.
  if (*begin == '+') {
    ++begin;
  }
  auto [stop, error] = std::from_chars(begin, end, value);
  // Requiring stop == end refuses trailing characters, so "30fps" fails instead of reading as 30.
  // A number too large for T comes back as an error.
  return error == std::errc{} && stop == end;
}

// Both limits are allowed values. On failure value is left alone, so an option's default survives
// a refused text.
bool ReadInteger(const std::string& text, std::int32_t low, std::int32_t high, std::int32_t& value) {
  std::int32_t parsed = 0;
  if (!ReadNumber(text, parsed) || parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

bool ReadReal(const std::string& text, double& value) {
  double parsed = 0.0;
  // from_chars accepts "inf" and "nan" for a double, and neither makes a usable heading or speed.
  if (!ReadNumber(text, parsed) || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

// The defaults and limits in this text are typed by hand, so a change to a constant or to a
// default in ViewerOptions has to be repeated here.
std::string ViewerUsage() {
  return "usage: tolvern-viewer [options]\n"
         "Runs the plug-in in a window, as the host would, in real time.\n"
         "\n"
         "  --plugin PATH         the plug-in library (default: TOLVERN-0.1.1 beside this program)\n"
         "  --workdir DIR         current directory while loading: where data/ lives\n"
         "  --resources DIR       folder with FTTINY7.RAW and BEZL_W_10.PBM\n"
         "  --position LAT,LON    own start position in degrees, east and north positive (default 47,8)\n"
         "  --heading DEG         initial heading, degrees true (default 0)\n"
         "  --speed KNOTS         initial speed (default 0)\n"
         "  --traffic N           N objects around the start, as tolvern-host places them\n"
         "  --reference N         reference number for DLLInitPrivate (default 7)\n"
         "  --trace FILE          send the plug-in's standard output to FILE (e.g. /dev/null);\n"
         "                        this program's own output then goes to standard error\n"
         "  --scale N             window pixels per map pixel, 2 to 4 (default 3)\n"
         "  --fps N               frame rate cap, 1 to 240 (default 30)\n"
         "  --shots DIR           where P and F12 save the map as map-NNNN.png (default: here)\n"
         "  --script FILE         input fed in as if typed: wait MS, key NAME, click X Y, quit\n"
         "  --help                this text\n"
         "\n"
         "Keys: X and D open and close the map (every letter goes to the plug-in as its\n"
         "upper-case code); left/right turn by 5 degrees, up/down change speed by 50 knots;\n"
         "+ and - add and remove traffic; P or F12 save the map picture; Esc quits.\n"
         "Clicks on the map go to the plug-in: the close box, and the zoom band below it.\n";
}

std::string ParseViewerOptions(const std::vector<std::string>& arguments, const std::string& pluginDefault,
                               ViewerOptions& options) {
  options.session.pluginPath = pluginDefault;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      // Takes no value and does not end the walk: a bad argument after --help still returns its
      // message.
      options.help = true;
      continue;
    }
    if (name.rfind("--", 0) != 0) {
      return "unexpected argument \"" + name + "\" (see --help)";
    }
    if (i + 1 >= arguments.size()) {
      return name + " needs a value";
    }
    // The next argument is the value whatever it looks like, so a negative number such as -90
    // works after --heading.
    const std::string& value = arguments[++i];
    SessionSetup& session = options.session;
    // Stays null while the value is good. A branch that refuses it stores the expected form, and
    // the message is put together in one place below.
    const char* expected = nullptr;
    if (name == "--plugin") {
      session.pluginPath = value;
    } else if (name == "--workdir") {
      session.workingDirectory = value;
    } else if (name == "--resources") {
      session.resourcesFolder = value;
    } else if (name == "--position") {
      if (!ParsePosition(value, session.start)) expected = "LAT,LON in degrees";
    } else if (name == "--heading") {
      // Not limited to one circle: OwnFlight wraps it, so -90 becomes 270.
      if (!ReadReal(value, session.headingDegrees)) expected = "degrees";
    } else if (name == "--speed") {
      if (!ReadReal(value, session.speedKnots) || session.speedKnots < 0.0 || session.speedKnots > kMaximumSpeedKnots) {
        expected = "knots, from 0 to 3000";
      }
    } else if (name == "--traffic") {
      // The limit follows kMaximumObjects, but the 200 in the message is written out and must be
      // changed with it.
      if (!ReadInteger(value, 0, static_cast<std::int32_t>(TrafficField::kMaximumObjects), session.trafficCount)) {
        expected = "a count from 0 to 200";
      }
    } else if (name == "--reference") {
      std::int32_t reference = 0;
      if (!ReadNumber(value, reference)) {
        expected = "a 32-bit integer";
      } else {
        session.referenceNumber = reference;
      }
    } else if (name == "--trace") {
      options.traceFile = value;
    } else if (name == "--scale") {
      if (!ReadInteger(value, kMinimumScale, kMaximumScale, options.scale)) expected = "2, 3 or 4";
    } else if (name == "--fps") {
      if (!ReadInteger(value, 1, 240, options.framesPerSecond)) expected = "frames per second, 1 to 240";
    } else if (name == "--shots") {
      options.shotFolder = value;
    } else if (name == "--script") {
      options.scriptFile = value;
    } else {
      return "unknown option " + name + " (see --help)";
    }
    if (expected != nullptr) {
      return "bad value for " + name + ": \"" + value + "\" (" + expected + ")";
    }
  }
  return {};
}

}  // namespace tolvern_host::viewer
