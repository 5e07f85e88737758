/*
 * Turns a command line into a report or key=value lines for each line-set file, an optional
 * picture and an exit status. RunLineSetCheck reads the options into one CommandLine, settles the
 * cost model, then checks the files in the order given and sends each result through FormatReport
 * or FormatKeys. All text is appended to the caller's CheckOutput; nothing is printed here. When a
 * picture is asked for, the checked files are kept and drawn together after the last one. A
 * failure in one file raises the status and the loop goes on, while bad options or a bad model end
 * the run before any file is read.
 */
#include "check_program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>

#include "cost_model.h"
#include "option_reader.h"
#include "picture_command.h"
#include "rebuild_cost.h"

namespace linesetcheck {

using linesetlayout::BuiltInCostModel;
using linesetlayout::ChunkPolylines;
using linesetlayout::RebuildStep;

namespace {

// The help text of --max-reports spells this number out, so the two have to change together.
constexpr std::size_t kDefaultMaxReports = 100;

// Ends with "Options:" because Usage() appends the option table's own help right after it. The
// descriptions of the options live in Options(); the synopsis at the top here is written by hand
// and has to be kept in step with them.
const char kUsageHead[] =
    "usage: linesetcheck [--strict] [--keys] [--cost-model FILE] [--frame-budget MS]\n"
    "                    [--max-reports N]\n"
    "                    [--picture OUT.png [--region W/E/S/N] [--width N] [--cost]\n"
    "                    [--chunks] [--layer coast|rivers]] FILE...\n"
    "Reads each line-set file as the plug-in's loader does and reports every place\n"
    "where it is not what the loader expects, as FILE:LINE: error|warning: ...\n"
    "(a message that stands on many lines is given once, with their count and the\n"
    "first and last of them); then prints the file's figures: polylines, points,\n"
    "extent, chunk layout and the estimated slowest rebuild step at the widest\n"
    "range, and last the count of errors and warnings.\n"
    "\n"
    "Errors: the loader reads something other than what is written, or lines go\n"
    "missing or land in the wrong place:\n"
    "  an empty file; counts the file does not hold (polylines, points); text after\n"
    "  the last polyline; an empty line, or missing fields, in the set header, a\n"
    "  polyline header or a point line; a value that is not a number, not finite,\n"
    "  hexadecimal, a count with a fraction, a tab inside a field; a negative or\n"
    "  oversized count; a chunk count of 0; a box that does not contain its points;\n"
    "  a latitude outside -90..90; a longitude outside -180..180 in a polyline whose\n"
    "  box no view meets (views reach 4 degrees past +-180, where make-data writes\n"
    "  copies of the lines near the antimeridian); a line longer than the loader's\n"
    "  511-character pieces; a NUL byte; an edge spanning more than 180 degrees of\n"
    "  longitude, which the map draws the long way round, as a line across the map\n"
    "  (cut such a polyline at 180 degrees: linesetmerge does).\n"
    "Warnings: the loader reads what is written, but the map gains nothing or loses\n"
    "a little:\n"
    "  a point at exactly (0, 0), which the map draws as a gap; a box larger than\n"
    "  its points' extent; a polyline of fewer than two points; a chunk count above\n"
    "  the polyline count; a set header of the polyline count alone, as linesetconv\n"
    "  writes it (the loader takes one chunk and a redraw threshold of 0); a\n"
    "  polyline spreading over more than 180 degrees of longitude; empty lines after\n"
    "  the last polyline; fields beyond those the line's kind uses; text after a\n"
    "  number; a UTF-8 byte-order mark at the start of the file, which the loader\n"
    "  skips.\n"
    "\n"
    "Options:\n";

// The statuses listed here are the values of kExitClean, kExitProblems and kExitUsage, written out
// by hand.
const char kUsageTail[] =
    "\n"
    "The slowest step: the chunk and the cell of view centres at the widest range\n"
    "whose step costs the most under the cost model, the one built in or the one\n"
    "--cost-model names, as the header of scripts/lib/rebuild-cost.txt gives it.\n"
    "Exit status: 0 without errors, 1 with errors (or warnings under --strict) or a\n"
    "file that cannot be read, 2 on bad options or a bad cost model.\n";

// Fixed notation, never an exponent: Show(2.5, 3) gives "2.500". snprintf cuts the text at 63
// characters, which with six decimals leaves room for 56 digits before the point.
std::string Show(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Zero takes the plural form. `one` and `many` are whole phrases, so that words after the noun can
// agree too, as in "polyline entered" and "polylines entered".
std::string Plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Expects at least one chunk, as the last one is asked for by the index chunks - 1.
std::string ChunkLayout(const LineSetFigures& figures) {
  const std::uint32_t chunks = figures.chunkCount;
  if (chunks == 1) {
    return "1 chunk: a rebuild takes one frame";
  }
  std::string text = Plural(chunks, "chunk", "chunks") + " (a rebuild takes " + std::to_string(chunks) + " frames)";
  const std::uint32_t last = ChunkPolylines(chunks - 1, figures);
  if (figures.chunkSize == 0) {
    return text + ": all empty but the last, which holds all " + std::to_string(last);
  }
  // With 4 chunks, a chunkSize of 2 and 4 polylines in the last chunk, the text reads "4 chunks (a
  // rebuild takes 4 frames) of 2 polylines, the last of 4". The last part is left out when the
  // last chunk is no different from the others.
  text += " of " + Plural(figures.chunkSize, "polyline", "polylines");
  if (last != figures.chunkSize) {
    text += ", the last of " + std::to_string(last);
  }
  return text;
}

// `model` may be null: the step is then still searched for and its work counted, but the text ends
// before anything about time, and `modelName` tells where no model was found.
std::string SlowestStep(const LineSetCheck& check, const RebuildCostModel* model, const std::string& modelName) {
  // Stands in for a null `model` so that the search has something to weigh with. Its costs never
  // reach the text, since the function returns before costNs is used.
  const RebuildCostModel workOnly;
  const RebuildStep step = FindSlowestRebuildStep(check.polylines, check.figures, model != nullptr ? *model : workOnly);
  if (!step.found) {
    return "no polyline to scan";
  }
  // Chunks are numbered from 0 in the code and from 1 in the report, so step.chunk 0 is shown as
  // "chunk 1".
  std::string text = "chunk " + std::to_string(step.chunk + 1);
  if (step.inView) {
    text +=
        " in view of the cell at longitude " + Show(step.cellLongitude, 2) + ", latitude " + Show(step.cellLatitude, 2);
  } else {
    text += ", nothing in view anywhere";
  }
  text += ": " + Plural(step.boxTests, "box test", "box tests") + ", " +
          Plural(step.enteredLines, "polyline entered", "polylines entered") + " with " +
          Plural(step.clippedEdges, "clipped edge", "clipped edges");
  if (model == nullptr) {
    return text + " (no cost model at " + modelName + ", so no time)";
  }
  text += ", " + Plural(step.drawnEdges, "edge drawn", "edges drawn");
  if (step.releasedLines > 0) {
    text += ", " + Plural(step.releasedLines, "polyline released", "polylines released");
  }
  // costNs is in nanoseconds: 2500000 becomes 2.5 and is shown as "2.500 ms".
  const double milliseconds = step.costNs / 1.0e6;
  text += ", about " + Show(milliseconds, 3) + " ms";
  // A budget of 0 means that there is none, and the text then says nothing about it. A step that
  // costs exactly the budget is within it. The comparison uses the unrounded time, so 2.0004 ms
  // against a budget of 2 ms reads "about 2.000 ms, over the frame budget of 2.000 ms".
  if (model->frameBudgetMs > 0.0) {
    text += milliseconds > model->frameBudgetMs ? ", over" : ", within";
    text += " the frame budget of " + Show(model->frameBudgetMs, 3) + " ms";
  }
  return text + " (cost model " + modelName + ")";
}

constexpr std::size_t kHelpColumn = 21;

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool strict = false;
  bool keys = false;
  // Empty when --cost-model was not given, which selects the built-in model.
  std::optional<std::string> modelPath;
  std::size_t maxReports = kDefaultMaxReports;
  // Grows in step with fileLayers: files[f] and fileLayers[f] belong together.
  std::vector<std::string> files;
  std::vector<MapLayer> fileLayers;  // of each file
  std::optional<MapLayer> layer;     // for the files that follow
  PictureOptions picture;
  std::int64_t width = 0;  // 0: not given
  // 0 leaves the model's own budget in force. The option accepts only values above 0, so 0 cannot
  // come from the command line.
  double frameBudgetMs = 0.0;
};

// The handlers hold `line` by reference, so it must outlive the returned table and stay where it
// is. The same table serves for reading the arguments and for writing the help, which keeps the
// two from drifting apart.
option_reader::OptionTable Options(CommandLine& line) {
  option_reader::OptionTable table;
  table.Flag("--strict", "warnings count as errors", line.strict)
      .Text("--cost-model", "FILE",
            "NAME=value constants of the rebuild cost, the file that\n"
            "scripts/make-data lays out chunks with (GRID_CELL_DEG,\n"
            "STEP_NS, BOX_TEST_NS, ENTERED_LINE_NS,\n"
            "RELEASED_LINE_NS, CLIPPED_EDGE_NS, DRAWN_LINE_NS,\n"
            "DRAWN_EDGE_NS,\n"
            "optional FRAME_BUDGET_MS); default the model built\n"
            "into the program, scripts/lib/rebuild-cost.txt as it\n"
            "was when it was built, so no source tree is needed",
            line.modelPath)
      .Real("--frame-budget", "MS",
            "the frame budget the slowest step is weighed against,\n"
            "in place of the model's FRAME_BUDGET_MS",
            line.frameBudgetMs, "a positive number of milliseconds", [](double ms) { return ms > 0.0 && ms <= 1.0e6; })
      .Whole("--max-reports", "N",
             "problems listed per file (default 100, 0 for all); the\n"
             "counts always cover every problem",
             line.maxReports, 0, 999999999, "a whole number")
      .Flag("--keys",
            "instead of the report, key=value lines for scripts, per\n"
            "file: file=PATH, polylines=N, points=N, chunks=N,\n"
            "threshold=N, worst-ms=X (the slowest step's estimate,\n"
            "- without a polyline), errors=N,\n"
            "warnings=N, status=ok|warnings|errors; the problems go\n"
            "to standard error as FILE:LINE: ...; exit status as\n"
            "without it",
            line.keys)
      .Custom("--picture", "OUT.png",
              "also draws the files together on one equirectangular\n"
              "picture, as the plug-in loads them: each in its map\n"
              "layer's colour on black, copies shifted beyond +-180\n"
              "degrees in a lighter shade where they lie, each\n"
              "file's extent and the globe's frame dashed in magenta\n"
              "and named in a legend; at most 32 Mi pixels; the text\n"
              "report gains a line about it",
              [&line](const std::string& value, std::string& why) {
                // An empty name has to be refused here, because RunLineSetCheck takes an empty
                // picture.path to mean that no picture was asked for.
                if (value.empty()) {
                  why = "--picture needs a file name";
                  return false;
                }
                line.picture.path = value;
                return true;
              })
      .Custom("--region", "W/E/S/N",
              "the part of the globe drawn, within -360 to 360 and -90\n"
              "to 90 (default the whole globe, widened to take in the\n"
              "files' extents)",
              [&line](const std::string& value, std::string& why) {
                // One result serves twice: it answers the option reader, and it records whether a
                // region was given, so a region that does not parse leaves regionGiven false.
                return line.picture.request.regionGiven = ParseRegion(value, line.picture.request.region, why);
              })
      .Whole("--width", "N",
             "the picture's width in pixels (default 2048); the\n"
             "height follows from the region",
             line.width, 1, PictureFrame::kMostPixels,
             "a whole number of pixels from 1 to " + std::to_string(PictureFrame::kMostPixels))
      .Flag("--cost",
            "shades each cell of the cost model's grid of view\n"
            "centres by the slowest rebuild step there, the files'\n"
            "steps added up, with a legend in milliseconds and the\n"
            "frame budget; the dearest cell is marked and named",
            line.picture.request.cost)
      .Flag("--chunks", "draws each polyline in the colour of its chunk", line.picture.request.chunks)
      .Custom(
          "--layer", "NAME",
          "coast or rivers: the layer of the files that follow it\n"
          "on the command line (default: rivers when the file's\n"
          "name holds \"river\", else coast)",
          [&line](const std::string& value, std::string&) {
            // Leaves its second argument alone: the wording for a bad name is the "coast or
            // rivers" passed after the handler.
            if (value != "coast" && value != "rivers") {
              return false;
            }
            line.layer = value == "coast" ? MapLayer::kCoast : MapLayer::kRivers;
            return true;
          },
          "coast or rivers")
      .Flag("--help", "this text", line.help)
      .Alias("-h", "--help")
      .Operands([&line](const std::string& file) {
        // The layer is settled as each file is met, so the order on the command line matters: in
        // "a.txt --layer rivers b.txt" the first file goes by its name and the second is rivers. A
        // layer holds until the next --layer.
        line.files.push_back(file);
        line.fileLayers.push_back(line.layer ? *line.layer : LayerOfFileName(file));
      });
  return table;
}

// The reader's fault in the checker's words.
std::string FaultText(const option_reader::Fault& fault) {
  using Kind = option_reader::Fault::Kind;
  // Any kind without a case of its own is worded as an unknown option, so a kind added to the
  // reader needs a case here as well.
  switch (fault.kind) {
    case Kind::kNeedsValue:
      return "option " + fault.option + " needs a value";
    case Kind::kBadValue:
      return fault.option + " needs " + fault.expected + ", not '" + fault.value + "'";
    case Kind::kRefused:
      return fault.message;
    default:
      return "unknown option '" + fault.option + "'";
  }
}

// The CommandLine is there only because the table needs something to bind to; no arguments are
// read into it.
std::string Usage() {
  CommandLine unused;
  return kUsageHead + Options(unused).Help(kHelpColumn) + kUsageTail;
}

}  // namespace

std::string FormatProblems(const std::string& name, const LineSetCheck& check, std::size_t maxReports) {
  std::string report;
  std::size_t listed = 0;
  for (const Problem& problem : check.problems) {
    // With a limit of 100 and 103 problems, the loop stops at the 101st and adds "3 more problems
    // not listed". With exactly 100 the loop ends by itself and no such line appears.
    if (maxReports != 0 && listed == maxReports) {
      report += name + ": " +
                Plural(check.problems.size() - listed, "more problem not listed", "more problems not listed") + "\n";
      break;
    }
    report += name + ":" + std::to_string(problem.line) + ": " +
              (problem.severity == Severity::kError ? "error: " : "warning: ") + problem.message;
    // A message that stands on many lines is a single Problem, with `line` the first of them and
    // `lastLine` the last. It counts once towards the limit, however many lines it covers.
    if (problem.lines > 1) {
      report += " (the same on " + std::to_string(problem.lines) + " lines, from line " + std::to_string(problem.line) +
                " to line " + std::to_string(problem.lastLine) + ")";
    }
    report += "\n";
    ++listed;
  }
  return report;
}

std::string FormatReport(const std::string& name, const LineSetCheck& check, std::size_t maxReports,
                         const RebuildCostModel* model, const std::string& modelName) {
  std::string report = FormatProblems(name, check, maxReports);
  const LineSetFigures& figures = check.figures;
  report += name + ": " + Plural(check.polylines.size(), "polyline", "polylines") + ", " +
            Plural(figures.points, "point", "points") + ", redraw threshold " +
            std::to_string(figures.redrawThreshold) + "\n";
  // Without an extent the line is left out altogether, so readers of the report cannot count on a
  // fixed number of lines.
  if (figures.hasExtent) {
    report += name + ": extent longitude " + Show(figures.minX, 6) + " to " + Show(figures.maxX, 6) + ", latitude " +
              Show(figures.minY, 6) + " to " + Show(figures.maxY, 6) + "\n";
  }
  report += name + ": " + ChunkLayout(figures) + "\n";
  report += name + ": slowest rebuild step: " + SlowestStep(check, model, modelName) + "\n";
  // Taken from the check itself and not from the lines listed above, so `maxReports` does not
  // lower these counts.
  report += name + ": " + Plural(check.Count(Severity::kError), "error", "errors") + ", " +
            Plural(check.Count(Severity::kWarning), "warning", "warnings") + "\n";
  return report;
}

std::string FormatKeys(const std::string& name, const LineSetCheck& check, const RebuildCostModel* model) {
  std::string worstMs = "-";
  if (model != nullptr) {
    const RebuildStep step = FindSlowestRebuildStep(check.polylines, check.figures, *model);
    if (step.found) {
      // Six decimals of a millisecond keep single nanoseconds: 1234567 ns is written as 1.234567.
      worstMs = Show(step.costNs / 1.0e6, 6);
    }
  }
  // Errors outrank warnings in the status key. --strict plays no part in it: a file with warnings
  // alone says status=warnings even when --strict makes the exit status 1.
  const std::size_t errors = check.Count(Severity::kError);
  const std::size_t warnings = check.Count(Severity::kWarning);
  return "file=" + name + "\npolylines=" + std::to_string(check.polylines.size()) +
         "\npoints=" + std::to_string(check.figures.points) + "\nchunks=" + std::to_string(check.figures.chunkCount) +
         "\nthreshold=" + std::to_string(check.figures.redrawThreshold) + "\nworst-ms=" + worstMs +
         "\nerrors=" + std::to_string(errors) + "\nwarnings=" + std::to_string(warnings) + "\nstatus=" +
         (errors > 0     ? "errors"
          : warnings > 0 ? "warnings"
                         : "ok") +
         "\n";
}

// The checks before the loop run in a fixed order: help, option faults, no files, picture options
// without a picture, cost model. The first that applies ends the run, with kExitClean for help and
// kExitUsage for the others.
int RunLineSetCheck(const std::vector<std::string>& arguments, CheckOutput& output) {
  const auto usageError = [&output](const std::string& why) {
    output.standardError += "linesetcheck: " + why + " (see --help)\n";
    return kExitUsage;
  };
  CommandLine line;
  // The table is a temporary; what it read stays in `line`, which is declared first for that
  // reason.
  const option_reader::Fault fault = Options(line).Read(arguments);
  // --help answers whatever follows it.
  if (line.help) {
    output.standardOutput += Usage();
    return kExitClean;
  }
  if (fault) {
    return usageError(FaultText(fault));
  }
  if (line.files.empty()) {
    return usageError("no file to check");
  }
  PictureOptions& picture = line.picture;
  // 0 means that --width was not given, and the request then keeps the width it was constructed
  // with.
  if (line.width != 0) {
    picture.request.width = static_cast<std::int32_t>(line.width);
  }
  // These options only shape a picture, so without --picture they are refused rather than silently
  // ignored. A new picture option has to be added both to this condition and to the message below.
  const bool pictureOptionGiven = picture.request.cost || picture.request.chunks || picture.request.regionGiven ||
                                  line.width != 0 || line.layer.has_value();
  if (pictureOptionGiven && picture.path.empty()) {
    return usageError("--region, --width, --cost, --chunks and --layer need --picture");
  }
  const bool strict = line.strict;
  const bool keys = line.keys;
  const bool modelGiven = line.modelPath.has_value();
  // "built in" is only a label for the report, as in "(cost model built in)"; no file of that name
  // is opened, since ReadCostModel runs only when a path was given.
  const std::string modelPath = line.modelPath.value_or("built in");
  const std::size_t maxReports = line.maxReports;
  const std::vector<std::string>& files = line.files;
  const std::vector<MapLayer>& fileLayers = line.fileLayers;
  const double frameBudgetMs = line.frameBudgetMs;

  RebuildCostModel model;
  std::string modelError;
  // Without --cost-model the checker weighs steps with the model built into
  // it, as linesetlayout does, so a copy in a pilot's bundle still agrees
  // with the layout the data was made with.
  if (!modelGiven) {
    model = BuiltInCostModel();
  } else if (!ReadCostModel(modelPath, model, modelError)) {
    // A model that does not read ends the run at once: each file's estimate would depend on it.
    output.standardError += "linesetcheck: cost model " + modelPath + ": " + modelError + "\n";
    return kExitUsage;
  }
  // Applied after the model is settled, so that --frame-budget overrides the budget of the
  // built-in model and of one read from a file alike.
  if (frameBudgetMs > 0.0) {
    model.frameBudgetMs = frameBudgetMs;
  }

  // Moves only from kExitClean to kExitProblems, so a clean file after a bad one cannot hide the
  // failure.
  int status = kExitClean;
  std::vector<CheckedFile> checked;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string& name = files[f];
    // Whatever one file holds, the others are still checked.
    try {
      // Read in blocks, as the plug-in reads it, so that a file of any size
      // is checked without being held.
      auto owned = std::make_unique<LineSetCheck>();
      if (!CheckLineSetFile(name.c_str(), *owned)) {
        output.standardError += "linesetcheck: " + name + ": cannot read the file\n";
        // Under --keys a script still gets a record for a file that does not read, but only its
        // file= and status= lines, without figures.
        output.standardOutput += keys ? "file=" + name + "\nstatus=errors\n" : "";
        status = kExitProblems;
        continue;
      }
      const LineSetCheck& check = *owned;
      const RebuildCostModel* const usedModel = &model;
      if (keys) {
        // The problems go to standard error here so that standard output holds nothing but
        // key=value lines.
        output.standardError += FormatProblems(name, check, maxReports);
        output.standardOutput += FormatKeys(name, check, usedModel);
      } else {
        output.standardOutput += FormatReport(name, check, maxReports, usedModel, modelPath);
      }
      // The limit on listed problems has no bearing on the status: a single error counts even if
      // it was not listed.
      if (check.Count(Severity::kError) > 0 || (strict && check.Count(Severity::kWarning) > 0)) {
        status = kExitProblems;
      }
      if (!picture.path.empty()) {
        // The check is handed over only after its last use in this turn. Without a picture it is
        // freed at the end of the turn, so memory holds one file's check at a time; with one, the
        // checks of all files read so far stay until the drawing.
        checked.push_back(CheckedFile{name, fileLayers[f], std::move(owned)});
      }
    } catch (const std::bad_alloc&) {
      // std::bad_alloc is itself a std::exception, so its handler has to stand before the general
      // one to be reached.
      output.standardError += "linesetcheck: " + name + ": not enough memory to check the file\n";
      output.standardOutput += keys ? "file=" + name + "\nstatus=errors\n" : "";
      status = kExitProblems;
    } catch (const std::exception& failure) {
      output.standardError += "linesetcheck: " + name + ": cannot check the file: " + failure.what() + "\n";
      output.standardOutput += keys ? "file=" + name + "\nstatus=errors\n" : "";
      status = kExitProblems;
    }
  }
  if (!picture.path.empty()) {
    try {
      // `checked` holds only the files that could be read, so one bad file does not keep the
      // others from being drawn. Whatever status other than kExitClean comes back, the command
      // reports kExitProblems.
      if (WritePicture(picture, checked, &model, output) != kExitClean) {
        status = kExitProblems;
      }
    } catch (const std::bad_alloc&) {
      output.standardError += "linesetcheck: picture " + picture.path + ": not enough memory to draw it\n";
      status = kExitProblems;
    } catch (const std::exception& failure) {
      output.standardError += "linesetcheck: picture " + picture.path + ": cannot draw it: " + failure.what() + "\n";
      status = kExitProblems;
    }
  }
  return status;
}

}  // namespace linesetcheck
