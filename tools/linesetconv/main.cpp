// linesetconv [--strict] [--output FILE] INPUT: converts a list of points in
// "#" groups into polyline records with bounding boxes, written to INPUT.txt
// or FILE.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "console_pause.h"
#include "line_set_converter.h"
#include "windows_device_name.h"

namespace {

constexpr char kUsage[] =
    "usage: linesetconv [--strict] [--output FILE] INPUT\n"
    "  Converts INPUT, one point per line as \"x;y\" (longitude;latitude, e.g. -5.2;50.1)\n"
    "  in polylines that each start with a group line ('#' followed by a space),\n"
    "  into INPUT.txt: the polyline count, then per polyline a header\n"
    "  \"number minX minY maxX maxY count\" and its points \"x y\".\n"
    "  Bad lines are reported as INPUT:LINE: ... on standard error and left out.\n"
    "  --strict        any line left out is an error: exit 1 and no output\n"
    "  --output FILE   write to FILE instead of INPUT.txt; messages still name INPUT\n"
    "  --help          this text\n"
    "  On a console the program waits for a key before it ends.\n";

struct CommandLine {
  bool help = false;
  bool strict = false;
  const char* input = nullptr;
  const char* output = nullptr;
  std::string fault;
};

// Options come before the input name; "--" ends them. Arguments after
// the input name are ignored.
CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc && line.input == nullptr; ++i) {
    const char* argument = argv[i];
    if (options && std::strcmp(argument, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
      line.help = true;
    } else if (options && std::strcmp(argument, "--strict") == 0) {
      line.strict = true;
    } else if (options && std::strcmp(argument, "--output") == 0) {
      if (i + 1 == argc || argv[i + 1][0] == '\0') {
        line.fault = "--output needs the name of the output file";
        return line;
      }
      line.output = argv[++i];
    } else if (options && argument[0] == '-' && argument[1] != '\0') {
      line.fault = std::string("unknown option ") + argument + " (an input name that starts with '-' follows \"--\")";
      return line;
    } else {
      line.input = argument;
    }
  }
  if (line.input == nullptr && !line.help) {
    line.fault = "no input file given";
  }
  return line;
}

// On Windows a device name ("aux.dat", "COM1") opens the device in any
// folder, and reading one waits for it for ever: such an input is refused
// before it is opened, as an input that cannot be opened is.
bool RefuseDeviceInput(const char* input) {
#if defined(_WIN32)
  const std::string device = linesetconv::WindowsDeviceName(input);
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
  if (line.output != nullptr) {
    std::fprintf(stderr, "linesetconv: wrote %s: ", line.output);
  } else {
    std::fprintf(stderr, "linesetconv: wrote %s.txt: ", line.input);
  }
  std::fprintf(stderr, "%ld %s, %lu %s\n", static_cast<long>(groups), groups == 1 ? "polyline" : "polylines",
               static_cast<unsigned long>(points), points == 1 ? "point" : "points");
}

int Run(const CommandLine& line) {
  if (RefuseDeviceInput(line.input)) {
    linesetconv::WaitForKeyIfInteractive();
    return 1;
  }
  bool converted = false;
  std::int32_t groups = 0;
  std::uint32_t lines = 0;
  {
    // Its end prints "Free Memory ..." on standard output.
    linesetconv::LineSetConverter converter(line.strict);
    converted = converter.ReadInput(line.input, line.output) && converter.Convert() && converter.WriteOutput();
    groups = converter.GroupCount();
    lines = converter.LineCount();
  }
  std::fflush(stdout);
  if (converted) {
    PrintWritten(line, groups, lines);
  }
  linesetconv::WaitForKeyIfInteractive();
  return converted ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!line.fault.empty()) {
    std::fprintf(stderr, "linesetconv: %s\n%s", line.fault.c_str(), kUsage);
    linesetconv::WaitForKeyIfInteractive();
    return 2;
  }
  try {
    return Run(line);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: not enough memory while converting %s\n", line.input);
    return 1;
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: %s while converting %s\n", failure.what(), line.input);
    return 1;
  }
}
