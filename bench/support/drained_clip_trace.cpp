/*
 * Runs a thread that empties a pipe and counts the bytes, while the given layers write their trace
 * into the other end through a stdio stream.
 */
#include "drained_clip_trace.h"

#include <unistd.h>

#include <cstdlib>

#include "geodata/rebuild/line_layer.h"

namespace tolvern_bench {

DrainedClipTrace::DrainedClipTrace(std::initializer_list<LineLayer*> layers) : layers_(layers) {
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
  for (LineLayer* layer : layers_) {
    layer->SetTraceOutput(file_);
  }
}

void DrainedClipTrace::WaitUntilRead(std::size_t total) {
  // Bytes left in the stream's buffer would not reach the reader, and the loop below could wait
  // for them forever.
  std::fflush(file_);
  while (read_.load(std::memory_order_acquire) < total) {
    std::this_thread::yield();
  }
}

DrainedClipTrace::~DrainedClipTrace() {
  // The layers must let go of the stream before it is closed.
  for (LineLayer* layer : layers_) {
    layer->SetTraceOutput(stdout);
  }
  std::fclose(file_);  // the reader sees the end of the pipe
  reader_.join();
}

}  // namespace tolvern_bench
