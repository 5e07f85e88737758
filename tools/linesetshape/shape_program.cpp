#include "shape_program.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "usage: linesetshape [--from gmt|points] [--max-points N] [--max-span DEGREES]\n"
    "                    [--no-join] [--region W/E/S/N] [--stats FILE] INPUT\n"
    "       linesetshape --copies [--stats FILE] INPUT\n"
    "       linesetshape --print-reach\n";

constexpr const char* kHelp =
    "Shapes the lines of INPUT for the map and writes them to standard output as\n"
    "the converter's input (\"# N\" opening each polyline, \"lon;lat\" points with\n"
    "six decimals): pieces that meet end to start are joined, longitudes folded\n"
    "into -180..180, an edge across the antimeridian cut on it, polylines cut at\n"
    "--max-points and --max-span (neighbours share the point at a cut), a point\n"
    "at (0, 0) moved a millionth of a degree east, polylines that miss the region\n"
    "left out.\n"
    "\n"
    "  --from gmt|points   INPUT is gmt coast -M text (the default) or the\n"
    "                      converter's input\n"
    "  --max-points N      most points per polyline, at least 2 (default 200)\n"
    "  --max-span DEGREES  widest box of a polyline on either axis (default 2)\n"
    "  --no-join           keep the pieces apart\n"
    "  --region W/E/S/N    keep the polylines whose box meets it, modulo 360\n"
    "                      degrees of longitude (default the world)\n"
    "  --stats FILE        writes \"polylines points\" of the output to FILE\n"
    "  --copies            instead: copies converter input and writes each\n"
    "                      polyline that the plug-in's widest view can reach\n"
    "                      across the antimeridian again, 360 degrees over, after\n"
    "                      all of them; --stats then writes the count of copies\n"
    "  --print-reach       prints that reach, degrees of longitude from +-180\n"
    "\n"
    "Exit status: 0 done, 1 an input that cannot be read, 2 bad options.\n";

struct Options {
  bool help = false;
  bool copies = false;
  bool printReach = false;
  bool noJoin = false;
  std::optional<std::string> from;
  std::optional<std::string> maxPoints;
  std::optional<std::string> maxSpan;
  std::optional<std::string> region;
  std::optional<std::string> stats;
  std::vector<std::string> files;
};

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  const struct {
    const char* name;
    std::optional<std::string> Options::*value;
  } valued[] = {
      {"--from", &Options::from},     {"--max-points", &Options::maxPoints}, {"--max-span", &Options::maxSpan},
      {"--region", &Options::region}, {"--stats", &Options::stats},
  };
  const struct {
    const char* name;
    bool Options::*value;
  } flags[] = {
      {"--help", &Options::help},      {"-h", &Options::help},
      {"--copies", &Options::copies},  {"--print-reach", &Options::printReach},
      {"--no-join", &Options::noJoin},
  };
  bool onlyFiles = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
      options.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFiles = true;
      continue;
    }
    bool known = false;
    for (const auto& flag : flags) {
      if (argument == flag.name) {
        options.*flag.value = true;
        known = true;
      }
    }
    for (const auto& option : valued) {
      const std::string name = option.name;
      if (argument == name) {
        if (k + 1 == arguments.size()) {
          error = name + " needs a value";
          return false;
        }
        options.*option.value = arguments[++k];
        known = true;
      } else if (argument.rfind(name + "=", 0) == 0) {
        options.*option.value = argument.substr(name.size() + 1);
        known = true;
      }
    }
    if (!known) {
      error = "unknown option " + argument;
      return false;
    }
  }
  return true;
}

// A whole field as a finite decimal number.
bool ReadDecimal(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return !text.empty() && result.ec == std::errc{} && result.ptr == end;
}

bool ReadRegion(const std::string& text, line_shape::Region& region) {
  std::string parts[4];
  std::size_t start = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t slash = text.find('/', start);
    if ((k < 3) == (slash == std::string::npos)) {
      return false;
    }
    parts[k] = text.substr(start, k < 3 ? slash - start : std::string::npos);
    start = slash + 1;
  }
  return ReadDecimal(parts[0], region.west) && ReadDecimal(parts[1], region.east) &&
         ReadDecimal(parts[2], region.south) && ReadDecimal(parts[3], region.north) && region.west < region.east &&
         region.south < region.north;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    return false;
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  if (in.bad()) {
    return false;
  }
  text = std::move(whole).str();
  return true;
}

bool WriteStats(const std::string& path, const std::string& line) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << line;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int RunLineSetShape(const std::vector<std::string>& arguments, line_shape::TextSink& out, std::string& help,
                    std::string& errors) {
  const auto usage = [&errors](const std::string& why) {
    errors += "linesetshape: " + why + "\n" + kUsage;
    return kShapeUsage;
  };
  Options options;
  std::string error;
  if (!ParseOptions(arguments, options, error)) {
    return usage(error);
  }
  if (options.help) {
    help += std::string(kUsage) + "\n" + kHelp;
    return kShapeDone;
  }
  if (options.printReach) {
    if (!arguments.empty() && arguments.size() != 1) {
      return usage("--print-reach takes nothing else");
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, line_shape::AntimeridianReach());
    out.Write(std::string(digits, result.ptr) + "\n");
    return kShapeDone;
  }
  if (options.files.size() != 1) {
    return usage("give one INPUT file");
  }
  if (options.copies && (options.from || options.maxPoints || options.maxSpan || options.region || options.noJoin)) {
    return usage("--copies takes only --stats");
  }
  line_shape::ShapeOptions shape;
  line_shape::InputForm form = line_shape::InputForm::kGmtSegments;
  if (options.from) {
    if (*options.from == "points") {
      form = line_shape::InputForm::kConverterInput;
    } else if (*options.from != "gmt") {
      return usage("--from needs gmt or points (got '" + *options.from + "')");
    }
  }
  if (options.maxPoints) {
    const std::string& value = *options.maxPoints;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, shape.maxPoints);
    if (value.empty() || result.ec != std::errc{} || result.ptr != end || shape.maxPoints < 2) {
      return usage("--max-points needs a whole number of at least 2 (got '" + value + "')");
    }
  }
  if (options.maxSpan && (!ReadDecimal(*options.maxSpan, shape.maxSpan) || !(shape.maxSpan > 0.0))) {
    return usage("--max-span needs a number of degrees above 0 (got '" + *options.maxSpan + "')");
  }
  if (options.region && !ReadRegion(*options.region, shape.region)) {
    return usage("--region needs W/E/S/N in degrees with W < E and S < N (got '" + *options.region + "')");
  }
  shape.join = !options.noJoin;

  std::string text;
  if (!ReadFile(options.files[0], text)) {
    errors += "linesetshape: cannot read " + options.files[0] + "\n";
    return kShapeFailed;
  }
  std::string stats;
  if (options.copies) {
    stats = std::to_string(line_shape::AddAntimeridianCopies(text, out)) + "\n";
  } else {
    const line_shape::ShapeCounts counts = line_shape::ShapeLines(text, form, shape, out);
    stats = std::to_string(counts.polylines) + " " + std::to_string(counts.points) + "\n";
  }
  if (options.stats && !WriteStats(*options.stats, stats)) {
    errors += "linesetshape: cannot write " + *options.stats + "\n";
    return kShapeFailed;
  }
  return kShapeDone;
}
