/*
 * Merges a pilot's lines into a line-set data file in place, or puts the kept original back.
 * RunLineSetMerge reads the options and hands over to Undo or Merge, and both report through Run,
 * which collects the messages and supplies the exit status. Merge passes the new lines as text
 * from stage to stage: converter, shaping, copies beyond 180 degrees, records appended to the
 * file's own, chunk layout, writer. The result is built and checked in memory before the original
 * is kept and the data file replaced, in that order, so a refusal at an earlier stage leaves the
 * data file untouched. The layout's budget is what the other layer's slowest step leaves of the
 * frame.
 */
#include "merge_program.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "check_program.h"
#include "chunk_layout.h"
#include "converter_output.h"
#include "cost_model.h"
#include "file_text.h"
#include "line_picture.h"
#include "line_set_check.h"
#include "line_set_converter.h"
#include "line_set_writer.h"
#include "line_shape.h"
#include "option_reader.h"
#include "output_file.h"
#include "pending_output.h"
#include "rebuild_cost.h"

namespace linesetmerge {

using linesetcheck::CheckLineSet;
using linesetcheck::FormatProblems;
using linesetcheck::LayerOfFileName;
using linesetcheck::LineSetCheck;
using linesetcheck::MapLayer;
using linesetcheck::Severity;
using linesetlayout::BuiltInCostModel;
using linesetlayout::CellLatitude;
using linesetlayout::CellLongitude;
using linesetlayout::ChooseChunkLayout;
using linesetlayout::ChunkLayout;
using linesetlayout::ConvertedSet;
using linesetlayout::FindSlowestRebuildStep;
using linesetlayout::LayoutRequest;
using linesetlayout::MillisecondsText;
using linesetlayout::ParseConvertedSet;
using linesetlayout::PointAt;
using linesetlayout::PointText;
using linesetlayout::ReadCostModel;
using linesetlayout::RebuildCostModel;
using linesetlayout::RebuildStep;
using linesetlayout::WriteLineSet;

namespace {

// make-data's frame budget, used when neither the options nor the cost
// model name one: both layers' steps of one frame together.
constexpr double kDefaultFrameBudgetMs = 4.0;

// The problems of a refused result listed in the message.
constexpr std::size_t kProblemsShown = 10;

// Printed after each usage fault by Run::Usage, and as the opening of the full help.
constexpr const char* kUsage =
    "usage: linesetmerge [--frame-budget MS] [--cost-model FILE] DATA_FILE LINES_FILE\n"
    "       linesetmerge --undo DATA_FILE\n";

// Help puts the option list, built from the option table, between this text and kHelpTail.
constexpr const char* kHelpHead =
    "Merges your own lines into a line-set file of the map, in place:\n"
    "  linesetmerge data/world_coast.dat my-lines.txt\n"
    "  linesetmerge data/rivers.dat my-rivers.txt\n"
    "LINES_FILE is the converter's input: a line \"# \" (a '#' and a space) opens\n"
    "each line, then one point per line as longitude;latitude, e.g. -5.2;50.1.\n"
    "It is read by the converter's own rules: a bad line is named as\n"
    "LINES_FILE:LINE and nothing changes.\n"
    "\n"
    "The lines are shaped as make-data shapes lines: cut into polylines of at most\n"
    "200 points and 2 degrees, a line across 180 degrees cut on it, and each\n"
    "polyline near 180 written again 360 degrees over, so that the map shows it\n"
    "from either side. They join the file's polylines, numbered afresh; the chunk\n"
    "layout is chosen again so that a rebuild step of the two layers together\n"
    "stays within the frame budget; the result is checked as the plug-in's loader\n"
    "reads it, and then replaces DATA_FILE in one step.\n"
    "\n"
    "The file as it was before the first merge is kept beside it as\n"
    "DATA_FILE.original; later merges add to the merged file and keep that\n"
    "original.\n";

constexpr const char* kHelpTail =
    "\n"
    "Exit status: 0 done, 1 nothing changed (a bad line, a file that does not\n"
    "read, a budget no layout meets, nothing to undo), 2 bad options.\n";

constexpr std::size_t kHelpColumn = 23;

// The optional members tell "not given" from a value: LayerBudget falls back to the cost model's
// budget when frameBudgetMs is empty, and --undo is refused when either is set. The files stay in
// the order they were given, so the data file is files[0] and the lines file files[1].
struct Options {
  bool help = false;
  bool undo = false;
  std::optional<double> frameBudgetMs;
  std::optional<std::string> costModel;
  std::vector<std::string> files;
};

// The operand callback keeps a reference to `options`, so `options` must outlive the returned
// table. The budget's test `ms > 0.0` turns away zero and negative numbers, and also a NaN, for
// which the comparison is false.
option_reader::OptionTable OptionsTable(Options& options) {
  option_reader::OptionTable table(option_reader::kToolSyntax);
  table
      .Flag("--undo", "DATA_FILE",
            "puts DATA_FILE.original back as DATA_FILE, byte for\n"
            "byte, undoing every merge since",
            options.undo)
      .Real("--frame-budget", "MS",
            "most milliseconds a rebuild frame may take, coast and\n"
            "rivers together (default the cost model's, else 4, as\n"
            "make-data)",
            options.frameBudgetMs, "a number of milliseconds above 0", [](double ms) { return ms > 0.0; })
      .Text("--cost-model", "FILE",
            "the rebuild cost model (the form of\n"
            "scripts/lib/rebuild-cost.txt); default the one built in",
            options.costModel)
      .Flag("--help", "this text", options.help)
      .Alias("-h", "--help")
      .Operands([&options](const std::string& file) { options.files.push_back(file); });
  return table;
}

// The help is made from the same table that reads the arguments, so the two cannot drift apart.
// The table needs an Options to bind to, but nothing is read into this one.
std::string Help() {
  Options unused;
  return std::string(kUsage) + "\n" + kHelpHead + OptionsTable(unused).Help(kHelpColumn) + kHelpTail;
}

// The test is whether the file opens for reading, so a file that is there but cannot be opened
// counts as absent.
bool Exists(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return static_cast<bool>(in);
}

// to_chars ignores the locale, so the decimal mark is a point in every locale, as the records
// need. The buffer holds the longest case: the largest double has 309 digits before the point, and
// with a sign, the point and the 6 decimals asked for here that makes 317 characters. For this
// reason the error code is not looked at.
std::string Fixed(double value, int decimals) {
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  return std::string(digits, result.ptr);
}

// Only a count of exactly 1 takes the singular: "1 line", but "0 lines" and "2 lines".
std::string Counted(std::uint64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The folder part of `path`, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
  // Both separators are looked for, so "data/rivers.dat" gives "data/" and a bare "rivers.dat"
  // gives an empty folder, which leaves the other layer's name relative to the working folder.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The other layer's file beside `dataFile`: both step in the same frame.
std::string OtherLayerFile(const std::string& dataFile) {
  // Only a file taken for the rivers is paired with world_coast.dat; any other answer of
  // LayerOfFileName pairs it with rivers.dat.
  return FolderOf(dataFile) + (LayerOfFileName(dataFile) == MapLayer::kRivers ? "world_coast.dat" : "rivers.dat");
}

// Collects text in the caller's MergeOutput and prints nothing itself. Each method returns the
// exit status that goes with its message, so a caller can report and leave in one return
// statement. It holds a reference, so the output must outlive it.
struct Run {
  MergeOutput& output;

  int Say(const std::string& message) const {
    output.standardOutput += "linesetmerge: " + message + "\n";
    return kMergeDone;
  }
  // An empty `dataFile` leaves out the second line, the one saying that the file is as it was.
  int Refuse(const std::string& message, const std::string& dataFile) const {
    output.standardError += "linesetmerge: " + message + "\n";
    if (!dataFile.empty()) {
      output.standardError += "linesetmerge: nothing changed: " + dataFile + " is as it was\n";
    }
    return kMergeNothingChanged;
  }
  int Usage(const std::string& message) const {
    output.standardError += "linesetmerge: " + message + "\n" + kUsage;
    return kMergeUsage;
  }
};

// The pilot's lines through the converter, strict and silent, into a
// file beside the data file; its text in `converted`. False after the
// converter has said why.
bool ConvertLines(const std::string& linesFile, const std::string& dataFile, std::string& converted) {
  // The name is built on the data file's full path, so data/rivers.dat gives
  // data/rivers.dat.merging.txt in the same folder, not in the folder of the lines file.
  const std::string convertedName = dataFile + ".merging.txt";
  bool done = false;
  {
    // The block ends the converter's life before its output is read back and removed, so neither
    // step can meet a file it still holds. The three calls are chained: each runs only if the one
    // before succeeded.
    linesetconv::LineSetConverter converter(true, linesetconv::ConverterReport::kSilent);
    done =
        converter.ReadInput(linesFile.c_str(), convertedName.c_str()) && converter.Convert() && converter.WriteOutput();
  }
  // The converted lines are read back here, not the merge's result.
  pending_output::ForgetOutputInPlace();
  // Run's messages are only collected and come out after the return, so anything the converter put
  // on stderr appears first. The refusal in Merge relies on this when it speaks of the messages
  // above.
  std::fflush(stderr);
  if (!done) {
    return false;
  }
  // The outcome is kept in a variable so that the temporary file is removed whether or not it
  // could be read.
  const bool read = file_text::ReadWholeFile(convertedName, converted);
  std::remove(convertedName.c_str());
  return read;
}

// The converter's output as converter input: "# N" and "x;y" lines.
std::string AsConverterInput(const ConvertedSet& set) {
  // Coordinates are copied as text and never turned into numbers, so this step cannot round them.
  // The 8 bytes reserved per polyline cover a heading such as "# 12345" with its newline; a longer
  // number only makes the string grow.
  std::string text;
  text.reserve(set.text.size() + set.polylines.size() * 8);
  for (std::size_t p = 0; p < set.polylines.size(); ++p) {
    text += "# " + std::to_string(p) + "\n";
    // Points are found by following the text: each PointAt call gives the offset of the next
    // point, so they must be taken in order from firstPoint, pointCount times.
    std::size_t offset = set.polylines[p].firstPoint;
    for (std::uint32_t k = 0; k < set.polylines[p].record.pointCount; ++k) {
      const PointText point = PointAt(set.text, offset);
      text.append(point.x);
      text.push_back(';');
      text.append(point.y);
      text.push_back('\n');
      offset = point.next;
    }
  }
  return text;
}

// Converter input as written by the shaping ("# N", then "x;y" lines) as
// polyline records of the converter's output, each header with the box of
// its points, appended to `records`.
void AppendAsRecords(std::string_view shaped, std::string& records) {
  // The points of one polyline are held back until it ends, because its header comes first and
  // needs their box and number. They are views into `shaped`, which must stay alive and unchanged
  // throughout the call.
  std::vector<std::string_view> points;
  const auto flush = [&]() {
    // This is the case at the very first heading, when nothing has been collected yet. A heading
    // without points writes no record either.
    if (points.empty()) {
      return;
    }
    double box[4] = {0.0, 0.0, 0.0, 0.0};  // minX, minY, maxX, maxY
    for (std::size_t k = 0; k < points.size(); ++k) {
      const std::size_t separator = points[k].find(';');
      const double x = line_shape::LeadingNumber(points[k].substr(0, separator));
      const double y = line_shape::LeadingNumber(points[k].substr(separator + 1));
      if (k == 0) {
        // The box starts from the first point, not from the zeros above. Otherwise a line between
        // longitudes 10 and 12 would get a western edge of 0.
        box[0] = box[2] = x;
        box[1] = box[3] = y;
      } else {
        box[0] = x < box[0] ? x : box[0];
        box[1] = y < box[1] ? y : box[1];
        box[2] = x > box[2] ? x : box[2];
        box[3] = y > box[3] ? y : box[3];
      }
    }
    // The box is written with six decimals, while the points keep the text they came with. The
    // points "-5.2;50.1" and "-5.0;50.3" give the header "0 -5.200000 50.100000 -5.000000
    // 50.300000 2", followed by "-5.2 50.1" and "-5.0 50.3".
    records += "0";
    for (const double value : box) {
      records += " " + Fixed(value, 6);
    }
    records += " " + std::to_string(points.size()) + "\n";
    for (const std::string_view point : points) {
      const std::size_t separator = point.find(';');
      records.append(point.substr(0, separator));
      records.push_back(' ');
      records.append(point.substr(separator + 1));
      records.push_back('\n');
    }
    points.clear();
  };
  std::size_t offset = 0;
  while (offset < shaped.size()) {
    std::size_t end = shaped.find('\n', offset);
    // A last line without a newline runs to the end of the text; `offset` then goes one past the
    // size and the loop ends.
    if (end == std::string_view::npos) {
      end = shaped.size();
    }
    const std::string_view line = shaped.substr(offset, end - offset);
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("# ", 0) == 0) {
      flush();
    } else if (!line.empty()) {
      points.push_back(line);
    }
    offset = end + 1;
  }
  // The last polyline has no heading after it to close it, so it is written here.
  flush();
}

// Writes `bytes` as `path` through a temporary file beside it, in one
// rename, with the permissions of `permissionsFrom`.
bool WriteInPlace(const std::string& path, const pending_output::ExistingOutput& permissionsFrom, const std::string& bytes,
                  std::string& reason) {
  // The calls must run in this order, and the chain stops at the first that fails. The bytes take
  // the place of `path` only at Commit, so a failure to open or write leaves the old file
  // standing.
  pending_output::PendingOutput output(path);
  if (!output.Open(permissionsFrom) || !output.Write(bytes.data(), bytes.size()) || !output.Commit()) {
    reason = output.Reason();
    return false;
  }
  return true;
}

// The original is moved back rather than copied. A second undo therefore finds none and is
// refused, while the next merge finds none and keeps a new one.
int Undo(const std::string& dataFile, const Run& run) {
  const std::string original = OriginalName(dataFile);
  if (!Exists(original)) {
    return run.Refuse(dataFile + ": there is no " + original + " to put back: nothing was merged into it", dataFile);
  }
  pending_output::ExistingOutput existing;
  std::string refusal;
  // Only the verdict and its reason matter here; `existing` is filled because the call asks for
  // it.
  if (!pending_output::CheckOutputName(dataFile, existing, refusal)) {
    return run.Refuse("cannot replace " + dataFile + ": " + refusal, dataFile);
  }
  std::string reason;
  if (!pending_output::ReplaceFileWith(original, dataFile, reason)) {
    return run.Refuse("cannot put " + original + " back as " + dataFile + ": " + reason, dataFile);
  }
  return run.Say(dataFile + ": the original put back from " + original + ", which is gone now; every merge into it " +
                 "is undone");
}

// The layer's share of the frame budget in milliseconds. The note grows along with it, so a
// message can show how the figure came about.
struct Budget {
  double ms = 0.0;
  std::string note;  // how it was reached, for messages
};

// The budget left to the layer of `dataFile`: the frame budget less the
// other layer's slowest step, when its file lies beside it.
bool LayerBudget(const std::string& dataFile, const Options& options, const RebuildCostModel& model, Budget& budget,
                 std::string& error) {
  // The option comes first, then the model's own budget if it is above 0 (0 means that the model
  // names none), then the default of 4 ms.
  const double frameMs =
      options.frameBudgetMs.value_or(model.frameBudgetMs > 0.0 ? model.frameBudgetMs : kDefaultFrameBudgetMs);
  budget.ms = frameMs;
  // MillisecondsText takes nanoseconds, hence the factor of 1e6 on a budget held in milliseconds.
  budget.note = "the frame budget of " + MillisecondsText(frameMs * 1e6) + " ms";
  const std::string other = OtherLayerFile(dataFile);
  std::string text;
  // Without a readable file of the other layer there is no step to allow for, and this layer gets
  // the whole frame budget.
  if (!file_text::ReadWholeFile(other, text)) {
    return true;
  }
  const LineSetCheck check = CheckLineSet(text.data(), text.data() + text.size());
  const RebuildStep step = FindSlowestRebuildStep(check.polylines, check.figures, model);
  if (!step.found) {
    return true;
  }
  // Step costs are in nanoseconds. With a frame of 4 ms and a slowest step of 1,500,000 ns in the
  // other layer, 2.5 ms are left.
  budget.ms = frameMs - step.costNs / 1e6;
  budget.note += " less the " + MillisecondsText(step.costNs) + " ms of the slowest step of " + other;
  // Written as "not above 0" so that an exact 0 and a NaN are refused along with a negative rest.
  if (!(budget.ms > 0.0)) {
    error = "the slowest step of " + other + " (" + MillisecondsText(step.costNs) + " ms) leaves nothing of " +
            "the frame budget of " + MillisecondsText(frameMs * 1e6) + " ms; give a larger --frame-budget";
    return false;
  }
  return true;
}

// The order of the stages matters. The checks that need only the data file and its neighbour come
// first, so they refuse before the converter runs. The kept original and the data file are written
// last, once the whole result has passed its check. Each refusal in this function comes before the
// data file has been replaced.
int Merge(const std::string& dataFile, const std::string& linesFile, const Options& options,
          const RebuildCostModel& model, const Run& run) {
  // The file as it is: it must read as the loader reads a line set.
  std::string dataText;
  if (!file_text::ReadWholeFile(dataFile, dataText)) {
    return run.Refuse("cannot read " + dataFile, dataFile);
  }
  const LineSetCheck before = CheckLineSet(dataText.data(), dataText.data() + dataText.size());
  // Only errors stop the merge; a file with mere warnings is merged onto.
  if (before.Count(Severity::kError) > 0) {
    return run.Refuse(dataFile + " does not read as a line set of the map (" +
                          Counted(before.Count(Severity::kError), "error", "errors") + "; linesetcheck " + dataFile +
                          " lists them)",
                      dataFile);
  }
  // What is learned of the data file here is used again at the end: both the kept original and the
  // merged file take their permissions from it.
  pending_output::ExistingOutput existing;
  std::string refusal;
  if (!pending_output::CheckOutputName(dataFile, existing, refusal)) {
    return run.Refuse("cannot replace " + dataFile + ": " + refusal, dataFile);
  }
  Budget budget;
  std::string error;
  if (!LayerBudget(dataFile, options, model, budget, error)) {
    return run.Refuse(error, dataFile);
  }

  // The pilot's lines, through the converter's rules.
  std::string convertedText;
  if (!ConvertLines(linesFile, dataFile, convertedText)) {
    return run.Refuse(linesFile + ": not merged (the converter's messages above name the line)", dataFile);
  }
  ConvertedSet converted;
  if (!ParseConvertedSet(std::move(convertedText), converted, error)) {
    return run.Refuse(linesFile + ": the converter's output does not read back: " + error, dataFile);
  }

  // Shaped as make-data shapes added lines, with the copies beyond 180.
  line_shape::ShapeOptions shapeOptions;
  shapeOptions.join = false;
  line_shape::StringSink shapedSink;
  const line_shape::ShapeCounts shaped = line_shape::ShapeLines(
      AsConverterInput(converted), line_shape::InputForm::kConverterInput, shapeOptions, shapedSink);
  // With nothing to add, the file is refused rather than written again with a new layout.
  if (shaped.polylines == 0) {
    return run.Refuse(linesFile + ": no line of two points or more (after repeated points are dropped)", dataFile);
  }
  line_shape::StringSink withCopies;
  // `withCopies` holds the shaped polylines as well as their copies, so it alone is appended
  // below, while the total counts the two separately.
  const std::uint64_t copies = line_shape::AddAntimeridianCopies(shapedSink.Text(), withCopies);

  // The file's polylines and the new ones, as the converter's output.
  std::size_t body = dataText.find('\n');
  // The first line holds the polyline count and is replaced by the new total; the rest is carried
  // over as it stands. Without a newline `body` is the size of the text, a position append accepts
  // and takes nothing from.
  body = body == std::string::npos ? dataText.size() : body + 1;
  // For example, 1200 polylines in the file, 3 shaped from the new lines and 1 copy make a first
  // line of 1204.
  const std::uint64_t total = before.polylines.size() + shaped.polylines + copies;
  std::string merged = std::to_string(total) + "\n";
  merged.append(dataText, body, std::string::npos);
  // Without this, a file that does not end in a newline would have its last point run into the
  // first new header.
  if (!merged.empty() && merged.back() != '\n') {
    merged.push_back('\n');
  }
  AppendAsRecords(withCopies.Text(), merged);
  ConvertedSet set;
  if (!ParseConvertedSet(std::move(merged), set, error)) {
    return run.Refuse(dataFile + " cannot be merged onto: " + error, dataFile);
  }

  LayoutRequest request;
  request.frameBudgetMs = budget.ms;
  request.frameBudgetText = MillisecondsText(budget.ms * 1e6);
  ChunkLayout layout;
  if (!ChooseChunkLayout(set.Records(), model, request, layout, error)) {
    return run.Refuse(error + " (the budget is " + budget.note + ")", dataFile);
  }
  // The writer takes an unsigned threshold, and the cast below would turn -1 into 4294967295, so a
  // negative one has to be refused before it.
  if (before.figures.redrawThreshold < 0) {
    return run.Refuse(dataFile + " has a negative redraw threshold, " + std::to_string(before.figures.redrawThreshold) +
                          "; make it 0 or more first",
                      dataFile);
  }
  // The file is written to memory first, so that the very bytes meant for the disk can be checked
  // before anything is replaced. The redraw threshold is the one the file had; the merge does not
  // choose it again.
  std::ostringstream written;
  WriteLineSet(set, layout, static_cast<std::uint32_t>(before.figures.redrawThreshold), written);
  const std::string result = std::move(written).str();

  // The result as the loader reads it.
  const LineSetCheck after = CheckLineSet(result.data(), result.data() + result.size());
  if (after.Count(Severity::kError) > 0) {
    run.output.standardError += FormatProblems(dataFile, after, kProblemsShown);
    return run.Refuse("the merged file would not read as it should (above)", dataFile);
  }

  // The original first, when there is none yet; then the merged file.
  const std::string original = OriginalName(dataFile);
  // An original that is already there is left alone, so undo goes back to the state before the
  // first merge, not the latest one. The answer is kept because the failure path and the closing
  // message below both depend on it.
  const bool keptBefore = Exists(original);
  if (!keptBefore) {
    pending_output::ExistingOutput none;
    if (!pending_output::CheckOutputName(original, none, refusal)) {
      return run.Refuse("cannot keep the original as " + original + ": " + refusal, dataFile);
    }
    std::string reason;
    // What is kept is the text as it was read at the start, not a rename of the data file, so the
    // data file stays in its place until the merged one replaces it.
    if (!WriteInPlace(original, existing, dataText, reason)) {
      return run.Refuse("cannot keep the original as " + original + ": " + reason, dataFile);
    }
    // As with the converted lines, this file is not the merge's result, so its being put in place
    // is forgotten before the data file is written.
    pending_output::ForgetOutputInPlace();
  }
  std::string reason;
  if (!WriteInPlace(dataFile, existing, result, reason)) {
    // Only an original made by this run is removed, since no merge happened that it could undo.
    // One from an earlier merge must stay: it holds the state before the first merge.
    if (!keptBefore) {
      std::remove(original.c_str());
    }
    return run.Refuse("cannot write " + dataFile + ": " + reason, dataFile);
  }

  // The two counts differ when shaping cuts a line: one line read can add several polylines.
  run.Say(linesFile + ": " + Counted(converted.polylines.size(), "line", "lines") + " read, " +
          Counted(shaped.polylines, "polyline", "polylines") + " added (cut at 200 points, 2 degrees and 180), " +
          (copies == 0
               ? std::string("none near 180, so no copies beyond it")
               : Counted(copies, "copy", "copies") + " written 360 degrees over for the views that reach past 180"));
  std::string slowest = "estimated slowest rebuild step " + MillisecondsText(layout.worst.costNs) + " ms";
  // When no cell holds any work the cell is just the grid's first and says nothing, so it is left
  // out.
  if (layout.worst.inView) {
    slowest += " in view of the cell at longitude " + Fixed(CellLongitude(layout.worst.column, model), 2) +
               ", latitude " + Fixed(CellLatitude(layout.worst.row, model), 2);
  }
  run.Say(dataFile + ": " + Counted(layout.pieces.size(), "polyline", "polylines") + " in " +
          Counted(layout.chunks, "chunk", "chunks") + ", redraw threshold " +
          std::to_string(before.figures.redrawThreshold) + "; " + slowest + " (budget " + request.frameBudgetText +
          " ms: " + budget.note + ")");
  if (layout.meetsNoBudget) {
    run.Say("note: no layout meets the budget; one polyline per chunk");
  }
  // A result with errors was refused above, so the error count shown here is 0; warnings may
  // remain.
  run.Say(dataFile + ": checked as the map loads it: " + Counted(after.Count(Severity::kError), "error", "errors") +
          ", " + Counted(after.Count(Severity::kWarning), "warning", "warnings"));
  return run.Say((keptBefore ? "the original from before the first merge stays in " : "the original is kept as ") +
                 original + "; 'linesetmerge --undo " + dataFile + "' puts it back");
}

}  // namespace

// Merge and Undo both take the name from here, so they agree on it. The ending goes after the
// whole name: data/rivers.dat gives data/rivers.dat.original.
std::string OriginalName(const std::string& dataFile) { return dataFile + ".original"; }

// Option faults are reported before anything else, then --help wins over --undo and over the
// number of files. Neither help nor undo reads a cost model.
int RunLineSetMerge(const std::vector<std::string>& arguments, MergeOutput& output) {
  const Run run{output};
  Options options;
  if (const option_reader::Fault fault = OptionsTable(options).Read(arguments)) {
    return run.Usage(option_reader::FaultText(fault, option_reader::Wording::kTool));
  }
  if (options.help) {
    output.standardOutput += Help();
    return kMergeDone;
  }
  if (options.undo) {
    // A budget or a cost model has no bearing on an undo, so giving one is a usage error instead
    // of being silently ignored.
    if (options.files.size() != 1 || options.frameBudgetMs || options.costModel) {
      return run.Usage("--undo takes the DATA_FILE alone");
    }
    return Undo(options.files[0], run);
  }
  if (options.files.size() != 2) {
    return run.Usage("give the DATA_FILE to merge into and the LINES_FILE to merge");
  }
  std::string error;
  // The built-in model stands when no file is named. A model file that does not read counts as a
  // bad option, with the usage status, and is found before any data file is opened.
  RebuildCostModel model = BuiltInCostModel();
  if (options.costModel && !ReadCostModel(*options.costModel, model, error)) {
    return run.Usage("the cost model " + *options.costModel + ": " + error);
  }
  // Only running out of memory becomes a message here; other exceptions pass on to the caller.
  try {
    return Merge(options.files[0], options.files[1], options, model, run);
  } catch (const std::bad_alloc&) {
    return run.Refuse("not enough memory to merge " + options.files[1] + " into " + options.files[0], options.files[0]);
  }
}

}  // namespace linesetmerge
