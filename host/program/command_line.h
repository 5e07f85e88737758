// The command line of tolvern-host, parsed into run options.
#pragma once

#include <string>
#include <vector>

#include "scenario_runner.h"

namespace tolvern_host {

struct ProgramOptions {
  RunOptions run;
  bool help = false;
  bool version = false;
  bool printLog = false;
  std::string traceFile;  // empty: the plug-in's trace lines stay on standard output
  std::string batchFile;  // one scenario per line, run in this process
  std::int32_t trafficCount = 0;
  std::int32_t escortCount = 0;
  bool positionGiven = false;
  bool routeGiven = false;
};

// Parses the arguments after the program name. Returns an empty string on
// success, else a message naming the bad option or value.
std::string ParseCommandLine(const std::vector<std::string>& arguments, ProgramOptions& options);

// Key codes: a decimal number, or one character standing for its own code
// ("X" is 88). A lower-case letter is refused: a host gives the upper-case
// code for a letter key, so "x" would never reach the plug-in from one.
bool ParseKeyCode(const std::string& text, std::int32_t& code);

const char* UsageText();
// "tolvern-host VERSION (plug-in NAME)\n".
const char* VersionText();

// Splits one line of a --batch file into arguments at spaces and tabs (a
// carriage return ends a word too); double quotes group an argument that
// holds spaces. False on an unclosed quote.
bool SplitBatchLine(const std::string& line, std::vector<std::string>& arguments);

}  // namespace tolvern_host
