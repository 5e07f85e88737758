// linesetconv [--strict] [--output FILE] INPUT: converts a list of points in
// "#" groups into polyline records with bounding boxes, written to INPUT.txt
// or FILE.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console_pause.h"
#include "line_set_converter.h"
#include "option_reader.h"
#include "windows_device_name.h"

namespace {

constexpr char kUsageHead[] =
    "usage: linesetconv [--strict] [--output FILE] INPUT\n"
    "  Converts INPUT, one point per line as \"x;y\" (longitude;latitude, e.g. -5.2;50.1)\n"
    "  in polylines that each start with a group line ('#' followed by a space),\n"
    "  into INPUT.txt: the polyline count, then per polyline a header\n"
    "  \"number minX minY maxX maxY count\" and its points \"x y\".\n"
    "  Bad lines are reported as INPUT:LINE: ... on standard error and left out.\n";
constexpr char kUsageTail[] = "  On a console the program waits for a key before it ends.\n";
constexpr std::size_t kHelpColumn = 18;

struct CommandLine {
  bool help = false;
  bool strict = false;
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::string fault;
};

// Options come before the input name; "--" ends them. Arguments after
// the input name are ignored.
option_reader::OptionTable Options(CommandLine& line) {
  option_reader::Syntax syntax;
  syntax.doubleDashEndsOptions = true;
  syntax.firstOperandEndsOptions = true;
  syntax.emptyValueIsMissing = true;
  option_reader::OptionTable table(syntax);
  table.Flag("--strict", "any line left out is an error: exit 1 and no output", line.strict)
      .Text("--output", "FILE", "write to FILE instead of INPUT.txt; messages still name INPUT", line.output)
      .Flag("--help", "this text", line.help)
      .Alias("-h", "--help")
      .Operands([&line](const std::string& word) { line.input = word; });
  return table;
}

std::string Usage() {
  CommandLine unused;
  return kUsageHead + Options(unused).Help(kHelpColumn) + kUsageTail;
}

CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  const option_reader::Fault fault = Options(line).Read(std::vector<std::string>(argv + 1, argv + argc));
  if (fault.kind == option_reader::Fault::Kind::kNeedsValue) {
    line.fault = fault.option + " needs the name of the output file";
  } else if (fault) {
    line.fault = "unknown option " + fault.option + " (an input name that starts with '-' follows \"--\")";
  } else if (!line.input && !line.help) {
    line.fault = "no input file given";
  }
  return line;
}

// On Windows a device name ("aux.dat", "COM1") opens the device in any
// folder, and reading one waits for it for ever: such an input is refused
// before it is opened, as an input that cannot be opened is.
bool RefuseDeviceInput(const char* input) {
#if defined(_WIN32)
  const std::string device = pending_output::WindowsDeviceName(input);
  if (!device.empty()) {
    std::printf("%s\n\n", input);
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: cannot open the input file %s: it names the device %s, not a file\n", input,
                 device.c_str());
    return true;
  }
#else
  static_cast<void>(input);
#endif
  return false;
}

// The last line before the pause on success: what the run wrote. A run
// that fails ends with its reason. It is printed without allocating: the
// output is in place by then, and a failed allocation must not turn the
// finished run into a failure.
void PrintWritten(const CommandLine& line, std::int32_t groups, std::uint32_t lines) {
  const std::uint32_t points = lines - static_cast<std::uint32_t>(groups);
  if (line.output) {
    std::fprintf(stderr, "linesetconv: wrote %s: ", line.output->c_str());
  } else {
    std::fprintf(stderr, "linesetconv: wrote %s.txt: ", line.input->c_str());
  }
  std::fprintf(stderr, "%ld %s, %lu %s\n", static_cast<long>(groups), groups == 1 ? "polyline" : "polylines",
               static_cast<unsigned long>(points), points == 1 ? "point" : "points");
}

int Run(const CommandLine& line) {
  if (RefuseDeviceInput(line.input->c_str())) {
    console::WaitForKeyIfInteractive();
    return 1;
  }
  bool converted = false;
  std::int32_t groups = 0;
  std::uint32_t lines = 0;
  {
    // Its end prints "Free Memory ..." on standard output.
    linesetconv::LineSetConverter converter(line.strict);
    converted = converter.ReadInput(line.input->c_str(), line.output ? line.output->c_str() : nullptr) &&
                converter.Convert() && converter.WriteOutput();
    groups = converter.GroupCount();
    lines = converter.LineCount();
  }
  std::fflush(stdout);
  if (converted) {
    PrintWritten(line, groups, lines);
  }
  console::WaitForKeyIfInteractive();
  return converted ? 0 : 1;
}

// What the program was doing when it failed, in two parts for the message:
// converting the input, or (before the input is known) reading the command
// line, whose reading allocates too.
const char* DoingWhat(const CommandLine& line) {
  return line.input ? "while converting " : "while reading the command line";
}
const char* DoingWith(const CommandLine& line) { return line.input ? line.input->c_str() : ""; }

}  // namespace

int main(int argc, char* argv[]) {
  CommandLine line;
  try {
    line = ParseCommandLine(argc, argv);
    if (line.help) {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
    if (!line.fault.empty()) {
      std::fprintf(stderr, "linesetconv: %s\n%s", line.fault.c_str(), Usage().c_str());
      console::WaitForKeyIfInteractive();
      return 2;
    }
    return Run(line);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: not enough memory %s%s\n", DoingWhat(line), DoingWith(line));
    return 1;
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: %s %s%s\n", failure.what(), DoingWhat(line), DoingWith(line));
    return 1;
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: failed for a reason it cannot name %s%s\n", DoingWhat(line), DoingWith(line));
    return 1;
  }
}
