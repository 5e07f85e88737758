#include "drained_clip_trace.h"

#include <unistd.h>

#include <cstdlib>

#include "geodata/trace/trace_writer.h"

namespace tolvern_bench {

DrainedClipTrace::DrainedClipTrace() {
  int ends[2];
  if (pipe(ends) != 0) {
    std::abort();
  }
  file_ = fdopen(ends[1], "w");
  reader_ = std::thread([this, in = ends[0]] {
    char buffer[65536];
    for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;) {
      read_.fetch_add(static_cast<std::size_t>(got), std::memory_order_release);
    }
    close(in);
  });
  SetClipTraceOutput(file_);
}

void DrainedClipTrace::WaitUntilRead(std::size_t total) {
  std::fflush(file_);
  while (read_.load(std::memory_order_acquire) < total) {
    std::this_thread::yield();
  }
}

DrainedClipTrace::~DrainedClipTrace() {
  SetClipTraceOutput(nullptr);
  std::fclose(file_);  // the reader sees the end of the pipe
  reader_.join();
}

}  // namespace tolvern_bench
