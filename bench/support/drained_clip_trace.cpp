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
  reader_ = std::thread([in = ends[0]] {
    char buffer[65536];
    while (read(in, buffer, sizeof buffer) > 0) {
    }
    close(in);
  });
  for (LineLayer* layer : layers_) {
    layer->SetTraceOutput(file_);
  }
}

DrainedClipTrace::~DrainedClipTrace() {
  for (LineLayer* layer : layers_) {
    layer->SetTraceOutput(stdout);
  }
  std::fclose(file_);  // the reader sees the end of the pipe
  reader_.join();
}

}  // namespace tolvern_bench
