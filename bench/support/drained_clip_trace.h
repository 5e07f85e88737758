// The clipper's trace into a pipe that a thread drains, as a console would
// take it, for benchmarks that time frames with their trace lines.
#pragma once

#include <cstdio>
#include <thread>

namespace tolvern_bench {

// Points the clip trace at the pipe until destroyed, then back at standard
// output.
class DrainedClipTrace {
 public:
  DrainedClipTrace();
  ~DrainedClipTrace();
  DrainedClipTrace(const DrainedClipTrace&) = delete;
  DrainedClipTrace& operator=(const DrainedClipTrace&) = delete;

  // The pipe's writing end, the clip trace's stream while this lives.
  std::FILE* file() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
  std::thread reader_;
};

}  // namespace tolvern_bench
