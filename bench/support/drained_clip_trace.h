// The clipper's trace into a pipe that a thread drains, as a console would
// take it, for benchmarks that time frames with their trace lines.
#pragma once

#include <atomic>
#include <cstddef>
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

  // The pipe's writing end, the clip trace's stream while this lives.
  std::FILE* file() const { return file_; }

  // Flushes the stream and waits until the reader has taken `total` bytes
  // since this was made: the moment a console has the trace written so far.
  void WaitUntilRead(std::size_t total);

 private:
  std::vector<LineLayer*> layers_;
  std::FILE* file_ = nullptr;
  std::atomic<std::size_t> read_{0};
  std::thread reader_;
};

}  // namespace tolvern_bench
