/*
 * Turns the command line into one of four runs: help, the reach, copies beyond the antimeridian,
 * or shaping. The option table fills an Options value, combinations are checked next, and only
 * then is the input read whole and handed to line_shape. Result text goes to the caller's sink,
 * while help and error messages are appended to strings that the caller prints. The statistics
 * file is written last, from the counts that the shaping or copying returns.
 */
#include "shape_program.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>

#include "file_text.h"
#include "option_reader.h"

namespace linesetshape {

namespace {

constexpr const char* kUsage =
    "usage: linesetshape [--from gmt|points] [--max-points N] [--max-span DEGREES]\n"
    "                    [--no-join] [--region W/E/S/N] [--stats FILE] INPUT\n"
    "       linesetshape --copies [--stats FILE] INPUT\n"
    "       linesetshape --print-reach\n";

constexpr const char* kHelpHead =
    "Shapes the lines of INPUT for the map and writes them to standard output as\n"
    "the converter's input (\"# N\" opening each polyline, \"lon;lat\" points with\n"
    "six decimals): pieces that meet end to start are joined, longitudes folded\n"
    "into -180..180, an edge across the antimeridian cut on it, polylines cut at\n"
    "--max-points and --max-span (neighbours share the point at a cut), a point\n"
    "at (0, 0) moved a millionth of a degree east, polylines that miss the region\n"
    "left out.\n"
    "\n";

constexpr const char* kHelpTail =
    "\n"
    "Exit status: 0 done, 1 an input that cannot be read, 2 bad options.\n";

constexpr std::size_t kHelpColumn = 22;

// Reads W/E/S/N, as in 170/190/-50/-30. On failure `region` may already hold some of the new
// numbers, so callers pass a scratch value.
bool ReadRegion(const std::string& text, line_shape::Region& region) {
  std::string parts[4];
  std::size_t start = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t slash = text.find('/', start);
    // The first three parts must end in a slash and the fourth must not: "1/2/3" fails at k = 2
    // with no slash found, "1/2/3/4/5" at k = 3 with one too many.
    if ((k < 3) == (slash == std::string::npos)) {
      return false;
    }
    parts[k] = text.substr(start, k < 3 ? slash - start : std::string::npos);
    start = slash + 1;
  }
  // West must be below east as plain numbers, so a region over the antimeridian is written
  // 170/190; 170/-170 is refused. The shaping tries the region a turn either way, so 170/190 also
  // keeps a polyline at -175, which lies within -190..-170.
  return option_reader::ReadRealNumber(parts[0], region.west) && option_reader::ReadRealNumber(parts[1], region.east) &&
         option_reader::ReadRealNumber(parts[2], region.south) &&
         option_reader::ReadRealNumber(parts[3], region.north) && region.west < region.east &&
         region.south < region.north;
}

// The optional members stay empty unless their option was given. That lets --copies refuse a
// shaping option even when its value equals the default.
struct Options {
  bool help = false;
  bool copies = false;
  bool printReach = false;
  bool noJoin = false;
  std::optional<line_shape::InputForm> from;
  std::optional<std::uint32_t> maxPoints;
  std::optional<double> maxSpan;
  std::optional<line_shape::Region> region;
  std::optional<std::string> stats;
  std::vector<std::string> files;
};

// The table keeps references into `options`, in its lambdas as well, so `options` has to outlive
// it.
option_reader::OptionTable OptionsTable(Options& options) {
  option_reader::OptionTable table(option_reader::kToolSyntax);
  table
      .Custom(
          "--from", "gmt|points",
          "INPUT is gmt coast -M text (the default) or the\n"
          "converter's input",
          [&options](const std::string& value, std::string&) {
            if (value != "gmt" && value != "points") {
              return false;
            }
            options.from =
                value == "points" ? line_shape::InputForm::kConverterInput : line_shape::InputForm::kGmtSegments;
            return true;
          },
          "gmt or points")
      .Whole("--max-points", "N", "most points per polyline, at least 2 (default 200)", options.maxPoints, 2,
             std::numeric_limits<std::uint32_t>::max(), "a whole number of at least 2")
      .Real("--max-span", "DEGREES", "widest box of a polyline on either axis (default 2)", options.maxSpan,
            "a number of degrees above 0", [](double degrees) { return degrees > 0.0; })
      .Flag("--no-join", "keep the pieces apart", options.noJoin)
      .Custom(
          "--region", "W/E/S/N",
          "keep the polylines whose box meets it, modulo 360\n"
          "degrees of longitude (default the world)",
          [&options](const std::string& value, std::string&) {
            // Parsed into a local, so a refused value leaves options.region unset.
            line_shape::Region region;
            if (!ReadRegion(value, region)) {
              return false;
            }
            options.region = region;
            return true;
          },
          "W/E/S/N in degrees with W < E and S < N")
      .Text("--stats", "FILE", "writes \"polylines points\" of the output to FILE", options.stats)
      .Flag("--copies",
            "instead: copies converter input and writes each\n"
            "polyline that the plug-in's widest view can reach\n"
            "across the antimeridian again, 360 degrees over, after\n"
            "all of them; --stats then writes the count of copies",
            options.copies)
      .Flag("--print-reach", "prints that reach, degrees of longitude from +-180", options.printReach)
      .Flag("--help", "", options.help)
      .Alias("-h", "--help")
      .Operands([&options](const std::string& file) { options.files.push_back(file); });
  return table;
}

std::string Help() {
  // Exists only to give the table something to refer to; the help text comes from the same table
  // that reads the arguments, so the two cannot drift apart.
  Options unused;
  return std::string(kUsage) + "\n" + kHelpHead + OptionsTable(unused).Help(kHelpColumn) + kHelpTail;
}

bool WriteStats(const std::string& path, const std::string& line) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << line;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // tested below. A failed open shows there too.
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
  if (const option_reader::Fault fault = OptionsTable(options).Read(arguments)) {
    return usage(option_reader::FaultText(fault, option_reader::Wording::kTool));
  }
  // Help is answered before the checks on files and combinations, so --help works without an
  // INPUT.
  if (options.help) {
    help += Help();
    return kShapeDone;
  }
  if (options.printReach) {
    // Counts the raw arguments, so any companion is refused, even a second --print-reach.
    if (!arguments.empty() && arguments.size() != 1) {
      return usage("--print-reach takes nothing else");
    }
    char digits[32];
    // Without a precision to_chars writes the shortest digits that read back as the same double,
    // at most 24 characters, so the buffer is large enough.
    const auto result = std::to_chars(digits, digits + sizeof digits, line_shape::AntimeridianReach());
    out.Write(std::string(digits, result.ptr) + "\n");
    return kShapeDone;
  }
  if (options.files.size() != 1) {
    return usage("give one INPUT file");
  }
  // The copies are made from converter input as it stands, so even --from points is refused here.
  if (options.copies && (options.from || options.maxPoints || options.maxSpan || options.region || options.noJoin)) {
    return usage("--copies takes only --stats");
  }
  line_shape::ShapeOptions shape;
  const line_shape::InputForm form = options.from.value_or(line_shape::InputForm::kGmtSegments);
  // Falls back on the member's own initial value, which keeps the defaults in ShapeOptions alone;
  // the help text repeats them and has to follow any change.
  shape.maxPoints = options.maxPoints.value_or(shape.maxPoints);
  shape.maxSpan = options.maxSpan.value_or(shape.maxSpan);
  shape.region = options.region.value_or(shape.region);
  shape.join = !options.noJoin;

  std::string text;
  // Read before anything goes to `out`, so an unreadable input produces no output.
  if (!file_text::ReadWholeFile(options.files[0], text)) {
    errors += "linesetshape: cannot read " + options.files[0] + "\n";
    return kShapeFailed;
  }
  std::string stats;
  if (options.copies) {
    stats = std::to_string(line_shape::AddAntimeridianCopies(text, out)) + "\n";
  } else {
    const line_shape::ShapeCounts counts = line_shape::ShapeLines(text, form, shape, out);
    // A point shared at a cut counts in both polylines, so the total can exceed the number of
    // points in the input.
    stats = std::to_string(counts.polylines) + " " + std::to_string(counts.points) + "\n";
  }
  // By now the lines have gone to `out`; a failure here changes the status but takes none of them
  // back.
  if (options.stats && !WriteStats(*options.stats, stats)) {
    errors += "linesetshape: cannot write " + *options.stats + "\n";
    return kShapeFailed;
  }
  return kShapeDone;
}

}  // namespace linesetshape
