// The clipper's trace into a pipe that a thread drains, as a console would
// take it, for benchmarks that time frames with their trace lines.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <thread>
#include <vector>

class LineLayer;

namespace tolvern_bench {

// Points the trace of `layers` at the pipe until destroyed, then back at
// standard output.
class DrainedClipTrace {
 public:
  explicit DrainedClipTrace(std::initializer_list<LineLayer*> layers);
  ~DrainedClipTrace();
  DrainedClipTrace(const DrainedClipTrace&) = delete;
  DrainedClipTrace& operator=(const DrainedClipTrace&) = delete;

 private:
  std::vector<LineLayer*> layers_;
  std::FILE* file_ = nullptr;
  std::thread reader_;
};

}  // namespace tolvern_bench
