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
  reader_ = std::thread([in = ends[0]] {
    char buffer[65536];
    while (read(in, buffer, sizeof buffer) > 0) {
    }
    close(in);
  });
  SetClipTraceOutput(file_);
}

DrainedClipTrace::~DrainedClipTrace() {
  SetClipTraceOutput(nullptr);
  std::fclose(file_);  // the reader sees the end of the pipe
  reader_.join();
}

}  // namespace tolvern_bench
