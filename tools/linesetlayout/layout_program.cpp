/*
 * Carries one run of the tool from its arguments to an exit status. RunLineSetLayout reads the
 * options and the cost model, then hands over to DefaultResolution, which prints one letter, or to
 * Lay, which parses the input, has a layout chosen and writes the files. Messages and printed
 * results are gathered in the caller's LayoutOutput, while the files go through WriteInPlace,
 * which gives a file its name only once its content is complete. Lay depends on its order of
 * steps: names are judged first, and the report is written before the line set.
 */
#include "layout_program.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "chunk_layout.h"
#include "converter_output.h"
#include "cost_model.h"
#include "default_resolution.h"
#include "file_text.h"
#include "line_set_writer.h"
#include "option_reader.h"
#include "output_file.h"
#include "pending_output.h"

namespace linesetlayout {

namespace {

// Help and the usage errors both show this text. It is written by hand, so a change to an option
// in OptionsTable has to be made here as well.
constexpr const char* kUsage =
    "usage: linesetlayout [--cost-model FILE] --threshold SECONDS --frame-budget MS\n"
    "                     [--chunks N] [--report FILE] INPUT OUTPUT\n"
    "       linesetlayout --default-resolution [--cost-model FILE] --frame-budget MS VIEW_WORK_FILE\n";

constexpr const char* kHelpHead =
    "Lays out the converter's output INPUT as the line-set file OUTPUT, in the\n"
    "chunk layout that keeps the estimated slowest rebuild step within the frame\n"
    "budget: the fewest chunks that do, with the polylines interleaved by area.\n"
    "OUTPUT is written beside itself first and renamed when complete; it may not\n"
    "be INPUT.\n"
    "\n";

constexpr const char* kHelpTail =
    "\n"
    "Exit status: 0 done, 1 an input that does not read or a budget that no\n"
    "layout meets (the message says what to change), 2 bad options.\n";

constexpr std::size_t kHelpColumn = 23;

struct Options {
  bool help = false;
  bool defaultResolution = false;
  std::optional<std::string> costModel;
  // An optional, because 0 is a threshold that can be given and must differ from none given.
  std::optional<std::uint32_t> threshold;
  double budgetMs = 0.0;
  std::string budgetText;  // as given: empty when not given
  std::uint32_t chunks = 0;
  std::optional<std::string> report;
  std::vector<std::string> files;
};

// One table serves both to read the arguments and to print the help, so the two cannot drift
// apart. Its handlers keep references into `options`, which must therefore outlive the table.
option_reader::OptionTable OptionsTable(Options& options) {
  option_reader::OptionTable table(option_reader::kToolSyntax);
  table
      .Whole("--threshold", "SECONDS", "the redraw threshold the set header carries", options.threshold, 0,
             std::numeric_limits<std::int32_t>::max(), "a whole number of seconds")
      .Custom(
          "--frame-budget", "MS", "what the slowest step may cost, milliseconds (above 0)",
          [&options](const std::string& value, std::string&) {
            // The negated comparison also refuses a NaN, which `budgetMs <= 0.0` would let
            // through.
            if (!option_reader::ReadRealNumber(value, options.budgetMs) || !(options.budgetMs > 0.0)) {
              return false;
            }
            // Set only after the value has passed, so a text that is not empty goes with a budget
            // above 0. RunLineSetLayout relies on this to tell whether the option was given.
            options.budgetText = value;
            return true;
          },
          "a number of milliseconds above 0")
      .Whole("--chunks", "N", "N chunks (at most one per polyline); 0 or absent: choose", options.chunks, 0,
             std::numeric_limits<std::uint32_t>::max(), "a whole number, 0 to choose")
      .Text("--report", "FILE",
            "the layout chosen as key=value lines (- for standard\n"
            "output): polylines, chunks, chunk-size, worst-ns,\n"
            "worst-lon, worst-lat (the worst view cell's south-west\n"
            "corner, - when nothing is in view), one-chunk-ns,\n"
            "one-chunk-lines, one-chunk-edges (in one chunk, and what\n"
            "is in view at its worst cell); written as OUTPUT is,\n"
            "before it, and not INPUT or OUTPUT itself",
            options.report)
      .Text("--cost-model", "FILE",
            "the rebuild cost model (the form of\n"
            "scripts/lib/rebuild-cost.txt); default: that file as it\n"
            "was when this program was built",
            options.costModel)
      .Flag("--default-resolution",
            "prints the finest world resolution (c l i h f) whose\n"
            "coast and rivers fit the frame budget in one chunk each\n"
            "with a quarter to spare, from VIEW_WORK_FILE (the form of\n"
            "scripts/lib/world-view-work.txt)",
            options.defaultResolution)
      .Flag("--help", "", options.help)
      .Alias("-h", "--help")
      .Operands([&options](const std::string& file) { options.files.push_back(file); });
  return table;
}

// The table needs options to refer to even when it only prints, so it gets a set that nobody
// reads.
std::string Help() {
  Options unused;
  return std::string(kUsage) + "\n" + kHelpHead + OptionsTable(unused).Help(kHelpColumn) + kHelpTail;
}

// Fixed notation with a point whatever the locale: 2.345678 with 3 decimals gives "2.346", and
// with 0 decimals "2".
std::string Number(double value, int decimals) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  return std::string(digits, result.ptr);
}

// At most six significant digits and no trailing zeros: -0.5 stays "-0.5" and 12.0 becomes "12".
std::string Degrees(double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  return std::string(digits, result.ptr);
}

std::string ReportText(const ChunkLayout& layout, const RebuildCostModel& model) {
  std::string text;
  const auto key = [&text](const char* name, const std::string& value) {
    text += std::string(name) + "=" + value + "\n";
  };
  // This counts pieces, so a polyline cut in two counts twice. Ten polylines in 4 chunks need two
  // cuts, (4 - 10 mod 4) mod 4, and the report then reads polylines=12, chunks=4, chunk-size=3.
  key("polylines", std::to_string(layout.pieces.size()));
  key("chunks", std::to_string(layout.chunks));
  key("chunk-size", std::to_string(layout.chunkSize));
  key("worst-ns", Number(layout.worst.costNs, 0));
  // The column and row name a cell only when something is in view, so the flag is tested before
  // they are turned into degrees.
  key("worst-lon", layout.worst.inView ? Degrees(CellLongitude(layout.worst.column, model)) : "-");
  key("worst-lat", layout.worst.inView ? Degrees(CellLatitude(layout.worst.row, model)) : "-");
  key("one-chunk-ns", Number(layout.oneChunk.costNs, 0));
  key("one-chunk-lines", std::to_string(layout.oneChunkLines));
  key("one-chunk-edges", std::to_string(layout.oneChunkEdges));
  return text;
}

// Writes the line set beside `path` and puts it in place when complete.
// Hands the line-set writer's blocks to the pending output.
class PendingOutputBuffer : public std::streambuf {
 public:
  // Holds a reference, so the pending output must outlive the buffer. No put area is set up, so
  // nothing waits here for a flush: blocks go straight on through xsputn and single characters
  // through overflow.
  explicit PendingOutputBuffer(pending_output::PendingOutput& output) : output_(output) {}

 protected:
  // A failed write counts as 0 characters taken. The stream's write then sets its badbit, which is
  // how the failure reaches WriteLineSetFile.
  std::streamsize xsputn(const char* bytes, std::streamsize size) override {
    return output_.Write(bytes, static_cast<std::size_t>(size)) ? size : 0;
  }
  // Being called with eof means that there is no character to store. The answer must then be
  // something other than eof, or the stream would take it for a failure.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return output_.Write(&byte, 1) ? c : traits_type::eof();
  }

 private:
  pending_output::PendingOutput& output_;
};

// A file written through the pending output: to a temporary
// file of its own beside `path`, made exclusively, that takes the name only
// when complete, so a failure or a signal leaves an earlier file as it was.
// `fill` writes the bytes and says whether it could.
template <typename Fill>
bool WriteInPlace(const std::string& path, Fill fill, std::string& reason) {
  // The name check fills `existing`, which Open needs, so it has to come first.
  pending_output::ExistingOutput existing;
  if (!pending_output::CheckOutputName(path, existing, reason)) {
    return false;
  }
  pending_output::PendingOutput output(path);
  if (!output.Open(existing)) {
    reason = output.Reason();
    return false;
  }
  // Commit runs only after `fill` has succeeded, so a half-written file never takes the name.
  if (!fill(output) || !output.Commit()) {
    // `fill` can fail without the pending output having a reason to give, so a general one stands
    // in and the message never ends in nothing.
    reason = output.Reason().empty() ? "the write failed" : output.Reason();
    return false;
  }
  return true;
}

// The writer wants a std::ostream, so the pending output is wrapped in a PendingOutputBuffer for
// it.
bool WriteLineSetFile(const std::string& path, const ConvertedSet& set, const ChunkLayout& layout,
                      std::uint32_t threshold, std::string& reason) {
  return WriteInPlace(
      path,
      [&](pending_output::PendingOutput& output) {
        PendingOutputBuffer buffer(output);
        std::ostream stream(&buffer);
        WriteLineSet(set, layout, threshold, stream);
        // The stream stays failed once a block could not be written, so one test after the last
        // write covers them all.
        return static_cast<bool>(stream);
      },
      reason);
}

bool WriteText(const std::string& path, const std::string& text, std::string& reason) {
  return WriteInPlace(
      path, [&](pending_output::PendingOutput& output) { return output.Write(text.data(), text.size()); }, reason);
}

// True when the two names are one file: the same file under any name, or
// the same place when neither exists yet. A name the platform cannot turn
// into a path (a conversion that throws) is told apart from every other.
bool SameFile(const std::string& a, const std::string& b) {
  try {
    std::error_code error;
    // This finds links and other spellings of a file that exists. With a missing file it gives
    // false or an error, and the comparison of places below decides.
    if (std::filesystem::equivalent(a, b, error)) {
      return true;
    }
    std::error_code errorA;
    std::error_code errorB;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so
    // "/out/./a" and "/out/a" compare equal even before the file is there.
    const std::filesystem::path placeA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path placeB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && placeA == placeB;
  } catch (const std::exception&) {
    return false;
  }
}

// Why a file cannot be written at `path`, found before any work is done:
// what CheckOutputName refuses, or a folder that does not exist. Empty
// when it can.
std::string CannotWrite(const std::string& path) {
  // `existing` is dropped here. WriteInPlace checks the name again just before it opens the file,
  // so a change on disk during the layout is judged then.
  pending_output::ExistingOutput existing;
  std::string refusal;
  if (!pending_output::CheckOutputName(path, existing, refusal)) {
    return refusal;
  }
  try {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // A bare file name has an empty parent path and means the current folder, which needs no test.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
      return "its folder " + folder.string() + " does not exist";
    }
  } catch (const std::exception&) {
    // A name the platform cannot turn into a path: the write itself says
    // what is wrong with it.
  }
  return "";
}

// Joins each kind of failure to its exit status, so that a caller can report and return in one
// statement. The methods can be const because they append through a reference.
struct Run {
  LayoutOutput& output;

  int Fail(const std::string& message) const {
    output.standardError += "linesetlayout: " + message + "\n";
    return kLayoutFailed;
  }
  int Usage(const std::string& message) const {
    output.standardError += "linesetlayout: " + message + "\n" + kUsage;
    return kLayoutUsage;
  }
};

// Needs options that have been read without a fault and a budget above 0; it checks the file names
// and the threshold itself. Nothing is written to disk until a layout has been chosen.
int Lay(const Options& options, const RebuildCostModel& model, double budgetMs, const Run& run) {
  if (options.files.size() != 2) {
    return run.Usage("give the converter output INPUT and the line-set file OUTPUT");
  }
  if (!options.threshold) {
    return run.Usage("--threshold is needed: the redraw threshold of the set, seconds");
  }
  const std::uint32_t threshold = *options.threshold;
  LayoutRequest request;
  request.frameBudgetMs = budgetMs;
  request.frameBudgetText = options.budgetText;
  request.chunks = options.chunks;
  const std::string& input = options.files[0];
  const std::string& output = options.files[1];
  // Every name is judged before any work, so that a refused name costs
  // nothing and changes nothing.
  if (SameFile(input, output)) {
    return run.Fail("the output " + output + " is left as it is: it is the input file itself");
  }
  if (const std::string why = CannotWrite(output); !why.empty()) {
    return run.Fail("cannot write " + output + ": " + why);
  }
  // "-" stands for standard output, so it is not judged as a file name, and its report is added
  // only at the end.
  const bool reportFile = options.report && *options.report != "-";
  if (reportFile) {
    const std::string& report = *options.report;
    // The report is written before the line set, so under the output's name it would be replaced
    // by it, and under the input's name it would replace the input.
    if (SameFile(report, input) || SameFile(report, output)) {
      return run.Fail("the report " + report + " is left as it is: it is the " +
                      (SameFile(report, input) ? "input file " + input : "output " + output) +
                      "; give the report a name of its own");
    }
    if (const std::string why = CannotWrite(report); !why.empty()) {
      return run.Fail("cannot write the report " + report + ": " + why);
    }
  }
  std::string text;
  if (!file_text::ReadWholeFile(input, text)) {
    return run.Fail("cannot read the converter output " + input);
  }
  ConvertedSet set;
  std::string error;
  // The text is moved into the set rather than copied, so a large input is held only once.
  if (!ParseConvertedSet(std::move(text), set, error)) {
    return run.Fail(input + ": " + error + " (is it the converter's output?)");
  }
  ChunkLayout layout;
  const bool chosen = ChooseChunkLayout(set.Records(), model, request, layout, error);
  // The counts tried are listed before the result is looked at, so a search that failed still
  // shows how far each count was from the budget.
  for (const TriedCount& tried : layout.tried) {
    run.output.standardError += "linesetlayout: " + std::to_string(tried.chunks) + " chunks: slowest step " +
                                Number(tried.worstNs / 1e6, 2) + " ms\n";
  }
  if (!chosen) {
    return run.Fail(error);
  }
  if (layout.meetsNoBudget) {
    run.output.standardError += "linesetlayout: no layout meets the budget of " + request.frameBudgetText +
                                " ms; one polyline per chunk, slowest step " + Number(layout.worst.costNs / 1e6, 3) +
                                " ms\n";
  }
  // The report goes first, so that one that cannot be written leaves the
  // line-set file as it was; a line-set file that then cannot be written
  // takes the report made for it away again. The pending output keeps one
  // temporary file at a time, so the two are written one after the other.
  const std::string report = options.report ? ReportText(layout, model) : std::string();
  if (reportFile && !WriteText(*options.report, report, error)) {
    return run.Fail("cannot write the report " + *options.report + ": " + error);
  }
  if (!WriteLineSetFile(output, set, layout, threshold, error)) {
    std::string message = "cannot write " + output + ": " + error;
    // The message speaks of the removal only when it worked; remove gives 0 on success.
    if (reportFile && std::remove(options.report->c_str()) == 0) {
      message += "; the report " + *options.report + " made for it is removed";
    }
    return run.Fail(message);
  }
  // A report for standard output is added only once the line set is in place, so a failed run
  // prints none.
  if (options.report && !reportFile) {
    run.output.standardOutput += report;
  }
  // The count is of pieces, as in the report, and nanoseconds are shown as milliseconds: 2345678
  // ns reads 2.346 ms.
  run.output.standardError += "linesetlayout: wrote " + output + ": " + std::to_string(layout.pieces.size()) +
                              (layout.pieces.size() == 1 ? " polyline in " : " polylines in ") +
                              std::to_string(layout.chunks) + (layout.chunks == 1 ? " chunk" : " chunks") +
                              ", threshold " + std::to_string(threshold) + ", slowest rebuild step about " +
                              Number(layout.worst.costNs / 1e6, 3) + " ms (frame budget " + request.frameBudgetText +
                              " ms)\n";
  return kLayoutDone;
}

// Standard output gets the letter and a line feed and nothing else. The threshold, chunk count and
// report options play no part in this mode.
int DefaultResolution(const Options& options, const RebuildCostModel& model, double budgetMs, const Run& run) {
  if (options.files.size() != 1) {
    return run.Usage("--default-resolution needs the table VIEW_WORK_FILE and nothing else");
  }
  std::string table;
  if (!file_text::ReadWholeFile(options.files[0], table)) {
    return run.Fail("cannot read the table " + options.files[0]);
  }
  char resolution = 'c';
  std::string error;
  if (!ChooseDefaultResolution(table, options.files[0], model, budgetMs, resolution, error)) {
    return run.Fail(error);
  }
  run.output.standardOutput += std::string(1, resolution) + "\n";
  return kLayoutDone;
}

}  // namespace

// Returns the exit status and leaves all text in `output`. Faults in the options are judged before
// anything else, so a bad option beside --help still ends as a usage error.
int RunLineSetLayout(const std::vector<std::string>& arguments, LayoutOutput& output) {
  const Run run{output};
  Options options;
  if (const option_reader::Fault fault = OptionsTable(options).Read(arguments)) {
    return run.Usage(option_reader::FaultText(fault, option_reader::Wording::kTool));
  }
  // Comes before the test for a budget, so that --help works on its own.
  if (options.help) {
    output.standardOutput += Help();
    return kLayoutDone;
  }
  if (options.budgetText.empty()) {
    return run.Usage("--frame-budget is needed: what the slowest rebuild step may cost, milliseconds");
  }
  const double budgetMs = options.budgetMs;
  std::string error;
  // A file given with --cost-model replaces this model whole and is not merged with it:
  // ParseCostModel starts from a fresh model and refuses a file that lacks a needed constant.
  RebuildCostModel model = BuiltInCostModel();
  if (options.costModel && !ReadCostModel(*options.costModel, model, error)) {
    return run.Fail("the cost model " + *options.costModel + ": " + error);
  }
  // Memory use grows with the input, so running out is reported as an ordinary failure with
  // advice. Other exceptions pass on to the caller.
  try {
    return options.defaultResolution ? DefaultResolution(options, model, budgetMs, run)
                                     : Lay(options, model, budgetMs, run);
  } catch (const std::bad_alloc&) {
    // The list of files is tested first because memory can run out before the number of files has
    // been checked.
    return run.Fail("not enough memory for " + (options.files.empty() ? std::string("the input") : options.files[0]) +
                    "; lay out a smaller set (a coarser --resolution or a --region)");
  }
}

}  // namespace linesetlayout
