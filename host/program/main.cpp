// tolvern-host: runs the plug-in through its whole life under a scenario
// given on the command line, and writes what it presented. With --batch it
// runs one scenario per line of a file in the same process, so a slow start
// (under wine, say) is paid once for many scenarios.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "hostile/call_watchdog.h"
#include "option_checks.h"
#include "platform.h"
#include "plugin_module.h"
#include "program_guard.h"
#include "scenario_runner.h"
#include "world_data_check.h"

using namespace tolvern_host;

namespace {

constexpr int kExitClean = 0;
constexpr int kExitFaults = 1;
constexpr int kExitBadOptions = 2;
constexpr int kExitNotLoaded = 3;

// "1 frame", "2 frames".
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Flushes standard output, under a watchdog when the run has a call
// timeout: what the plug-in printed may still sit in stdio's buffer, and a
// full pipe that nobody reads blocks this flush as it would the plug-in's
// own write.
void FlushStandardOutput(double callTimeoutSeconds) {
  if (callTimeoutSeconds <= 0.0) {
    std::fflush(stdout);
    return;
  }
  hostile::CallWatchdog watchdog(callTimeoutSeconds);
  watchdog.Arm("the flush of standard output after the flight");
  std::fflush(stdout);
  watchdog.Disarm();
}

// One scenario from parsed options; the exit code the program would give.
// `out` receives this program's own output.
int RunOne(ProgramOptions& options, std::FILE*& out) {
  if (options.run.pluginPath.empty()) {
    options.run.pluginPath = DefaultPluginPath();
  }

  // A host without a console: the plug-in's trace lines go nowhere, or
  // into a pipe that is already full.
  const hostile::StandardOutputMode stdoutMode = options.run.hostile.standardOutput;
  if (stdoutMode != hostile::StandardOutputMode::Unchanged) {
    std::size_t pipeBytes = 0;
    const std::string error = hostile::SetStandardOutput(stdoutMode, pipeBytes);
    if (!error.empty()) {
      std::fprintf(stderr, "tolvern-host: cannot set standard output: %s\n", error.c_str());
      return kExitBadOptions;
    }
    if (stdoutMode == hostile::StandardOutputMode::FullPipe) {
      std::fprintf(stderr, "tolvern-host: standard output is a pipe, full after %u bytes, never read\n",
                   static_cast<unsigned>(pipeBytes));
    }
    out = stderr;
  }

  // The plug-in prints its trace lines on standard output; with --trace they
  // go to the file instead, and so this program's own output goes to stderr.
  if (!options.traceFile.empty()) {
    std::string path = options.traceFile == "/dev/null" ? NullDevicePath() : options.traceFile;
    if (!RedirectStandardOutput(path)) {
      std::fprintf(stderr, "tolvern-host: cannot write trace file %s\n", options.traceFile.c_str());
      return kExitBadOptions;
    }
    out = stderr;
  }

  const std::int32_t frames = options.run.scenario.frameCount;
  if (frames >= 200) {
    options.run.progress = [](std::int32_t frame, std::int32_t total) {
      std::int32_t step = total / 10;
      if ((frame + 1) % step == 0 || frame + 1 == total) {
        std::fprintf(stderr, "tolvern-host: frame %d of %d\n", static_cast<int>(frame + 1), static_cast<int>(total));
      }
    };
  }

  // The call log is held only when it is to be shown or written.
  options.run.keepLog = options.printLog;
  for (const std::string& warning : CheckWorldData(options.run.workingDirectory)) {
    std::fprintf(stderr, "tolvern-host: warning: %s\n", warning.c_str());
  }
  RunResult result = RunScenario(options.run);
  FlushStandardOutput(options.run.hostile.callTimeoutSeconds);
  if (options.printLog) {
    std::fputs(RenderLog(result.log).c_str(), out);
    std::fflush(out);
  }
  if (!result.loaded) {
    std::fprintf(stderr, "tolvern-host: %s\n", result.error.c_str());
    return kExitNotLoaded;
  }
  for (const std::string& problem : result.protocolErrors) {
    std::fprintf(stderr, "tolvern-host: host rule broken: %s\n", problem.c_str());
  }
  if (result.leakedObjectLists != 0) {
    std::fprintf(stderr, "tolvern-host: %u object lists were never handed back\n",
                 static_cast<unsigned>(result.leakedObjectLists));
  }
  for (const std::string& warning : result.warnings) {
    std::fprintf(stderr, "tolvern-host: %s\n", warning.c_str());
  }
  std::fprintf(stderr, "tolvern-host: SDK version %d, DLLInit %d, DLLKill %d, %s drawn, %s written\n",
               static_cast<int>(result.sdkVersion), static_cast<int>(result.initResult),
               static_cast<int>(result.killResult),
               Counted(static_cast<std::size_t>(result.framesDrawn), "frame", "frames").c_str(),
               Counted(result.writtenFiles.size(), "file", "files").c_str());
  // What the plug-in printed, and this program's own output, must have
  // reached standard output in full, unless the run played a host whose
  // standard output takes nothing on purpose.
  const bool stdoutRefusesOnPurpose = stdoutMode != hostile::StandardOutputMode::Unchanged && options.traceFile.empty();
  if (stdoutRefusesOnPurpose) {
    std::clearerr(stdout);
  } else if (std::ferror(stdout) != 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tolvern-host: cannot write %s\n",
                 options.traceFile.empty() ? "standard output" : ("trace file " + options.traceFile).c_str());
    return kExitStandInFailed;
  }
  if (!result.ok) {
    std::fprintf(stderr, "tolvern-host: %s\n", result.error.c_str());
    return result.standInFault ? kExitStandInFailed : kExitFaults;
  }
  if (!result.protocolErrors.empty() || result.leakedObjectLists != 0) {
    return kExitFaults;
  }
  return kExitClean;
}

// Runs every scenario of the batch file, in order; the worst exit code.
// `shared` (the command line's options but --batch) come first in every
// line, so a line's own options add to them or take their place.
int RunBatch(const std::string& path, const std::vector<std::string>& shared) {
  const std::string refused = CheckBatchFile(path);
  if (!refused.empty()) {
    std::fprintf(stderr, "tolvern-host: %s\n", refused.c_str());
    return kExitBadOptions;
  }
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "tolvern-host: cannot read batch file %s\n", path.c_str());
    return kExitBadOptions;
  }
  int worst = kExitClean;
  std::string line;
  int lineNumber = 0;
  std::vector<std::string> arguments;
  while (std::getline(file, line)) {
    ++lineNumber;
    if (!SplitBatchLine(line, arguments)) {
      std::fprintf(stderr, "tolvern-host: %s:%d: unclosed quote\n", path.c_str(), lineNumber);
      return kExitBadOptions;
    }
    if (arguments.empty() || arguments.front().front() == '#') {
      continue;
    }
    arguments.insert(arguments.begin(), shared.begin(), shared.end());
    ProgramOptions options;
    std::string error = ParseCommandLine(arguments, options);
    if (error.empty()) error = CheckRunOptions(options.run);
    if (!error.empty() || options.batchFile.size() != 0 || options.help || options.version) {
      std::fprintf(stderr, "tolvern-host: %s:%d: %s\n", path.c_str(), lineNumber,
                   error.empty() ? "--batch, --help and --version do not belong in a batch line" : error.c_str());
      return kExitBadOptions;
    }
    std::fprintf(stderr, "tolvern-host: %s:%d\n", path.c_str(), lineNumber);
    std::FILE* out = stdout;
    const int code = RunOne(options, out);
    worst = code > worst ? code : worst;
  }
  return worst;
}

int Main(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  std::string error = ParseCommandLine(arguments, options);
  if (!error.empty()) {
    std::fprintf(stderr, "tolvern-host: %s\n", error.c_str());
    return kExitBadOptions;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return kExitClean;
  }
  if (options.version) {
    std::fputs(VersionText(), stdout);
    return kExitClean;
  }
  if (!options.batchFile.empty()) {
    std::vector<std::string> shared;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (arguments[i] == "--batch") {
        ++i;
      } else {
        shared.push_back(arguments[i]);
      }
    }
    return RunBatch(options.batchFile, shared);
  }
  error = CheckRunOptions(options.run);
  if (!error.empty()) {
    std::fprintf(stderr, "tolvern-host: %s\n", error.c_str());
    return kExitBadOptions;
  }
  std::FILE* out = stdout;
  return RunOne(options, out);
}

}  // namespace

int main(int argc, char** argv) {
  return RunGuarded("tolvern-host", stderr,
                    [argc, argv] { return Main(std::vector<std::string>(argv + 1, argv + argc)); });
}
