// Captures standard output while alive, where the segment clipper writes its
// trace lines: those of the plug-in code a test links and those of a loaded
// plug-in library alike (the library's own trace state cannot be reached
// from outside it, so the capture is of the file descriptor, not of the
// clipper's output stream).
//
// Whatever else lands on standard output meanwhile, such as a failure that
// GoogleTest reports inside the capture's scope, is passed on to the real
// standard output when the capture ends, so no failure goes unseen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tolvern_test {

class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything written to standard output since the capture began.
  std::string Text();
  // The same, a line each, line feeds kept (a last line without one too).
  std::vector<std::string> Lines();

 private:
  std::FILE* file_ = nullptr;
  int savedOutput_ = -1;
};

// Whether `line` has the shape of a clipper trace line: four values, then
// "m=" and the slope, one space between, and the line feed.
bool IsClipTraceLine(const std::string& line);

}  // namespace tolvern_test
