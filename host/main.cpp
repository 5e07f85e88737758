// tolvern-host: runs the plug-in through its whole life under a scenario
// given on the command line, and writes what it presented.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform.h"
#include "scenario_runner.h"

using namespace tolvern_host;

namespace {

std::string DefaultPluginPath() {
#if defined(_WIN32)
  const char* name = "TOLVERN-0.1.1.dll";
#else
  const char* name = "TOLVERN-0.1.1.so";
#endif
  std::string folder = ExecutableDirectory();
  return folder.empty() ? std::string(name) : folder + "/" + name;
}

}  // namespace

// Exit codes: 0 for a run without complaints or for the help text, 1 for a failed run, a broken
// host rule or an object list not handed back, 2 for a bad command line or trace file, 3 when the
// run gave an error and an empty log.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  ProgramOptions options;
  std::string error = ParseCommandLine(arguments, options);
  if (!error.empty()) {
    std::fprintf(stderr, "tolvern-host: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.run.pluginPath.empty()) {
    options.run.pluginPath = DefaultPluginPath();
  }

  // The plug-in prints its trace lines on standard output; with --trace they
  // go to the file instead, and so this program's own output goes to stderr.
  std::FILE* out = stdout;
  if (!options.traceFile.empty()) {
    // The spelling /dev/null is accepted on every platform and swapped for the path NullDevicePath
    // gives; the error message below still shows what the user typed.
    std::string path = options.traceFile == "/dev/null" ? NullDevicePath() : options.traceFile;
    std::fflush(stdout);
    if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
      std::fprintf(stderr, "tolvern-host: cannot write trace file %s\n", options.traceFile.c_str());
      return 2;
    }
    out = stderr;
  }

  const std::int32_t frames = options.run.scenario.frameCount;
  if (frames >= 200) {
    options.run.progress = [](std::int32_t frame, std::int32_t total) {
      // Reports about every tenth of the run and the last frame: a total of 205 gives step 20, so
      // lines at 20, 40 and so on to 200, then 205. A total under 10 would make step zero and the
      // modulo a division by zero, which the threshold of 200 frames keeps away.
      std::int32_t step = total / 10;
      if ((frame + 1) % step == 0 || frame + 1 == total) {
        std::fprintf(stderr, "tolvern-host: frame %d of %d\n", static_cast<int>(frame + 1), static_cast<int>(total));
      }
    };
  }

  RunResult result = RunScenario(options.run);
  // Pushes out what is still buffered in stdout before the log is printed.
  std::fflush(stdout);
  if (options.printLog) {
    std::fputs(RenderLog(result.log).c_str(), out);
    std::fflush(out);
  }
  // With an empty log there is nothing to sum up, so the error is printed alone. A run that failed
  // with log entries goes on to the summary and reports its error after it.
  if (result.log.empty() && !result.error.empty()) {
    std::fprintf(stderr, "tolvern-host: %s\n", result.error.c_str());
    return 3;
  }
  for (const std::string& problem : result.protocolErrors) {
    std::fprintf(stderr, "tolvern-host: host rule broken: %s\n", problem.c_str());
  }
  if (result.leakedObjectLists != 0) {
    std::fprintf(stderr, "tolvern-host: %u object lists were never handed back\n",
                 static_cast<unsigned>(result.leakedObjectLists));
  }
  std::fprintf(stderr, "tolvern-host: SDK version %d, DLLInit %d, DLLKill %d, %d frames drawn, %u files written\n",
               static_cast<int>(result.sdkVersion), static_cast<int>(result.initResult),
               static_cast<int>(result.killResult), static_cast<int>(result.framesDrawn),
               static_cast<unsigned>(result.writtenFiles.size()));
  if (!result.ok) {
    std::fprintf(stderr, "tolvern-host: %s\n", result.error.c_str());
    return 1;
  }
  // A run that RunScenario calls ok still fails here when the host's rules were broken or lists
  // leaked.
  if (!result.protocolErrors.empty() || result.leakedObjectLists != 0) {
    return 1;
  }
  return 0;
}
