#include "geodata/trace/trace_writer.h"

#include <cstdlib>

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

ClipTraceWriter::ClipTraceWriter(std::FILE* stream) : stream_(stream), block_(nullptr) {
  block_ = static_cast<char*>(std::malloc(kBlockBytes));
  const std::size_t bytes = block_ != nullptr ? kBlockBytes : kFallbackBytes;
  if (block_ == nullptr) {
    block_ = fallback_;
  }
  out_ = block_;
  last_ = block_ + (bytes - kClipTraceMaxChars - 8);
}

ClipTraceWriter::~ClipTraceWriter() {
  Flush();
  if (block_ != fallback_) {
    std::free(block_);
  }
}

void ClipTraceWriter::Flush() {
  if (out_ != block_) {
    std::fwrite(block_, 1, static_cast<std::size_t>(out_ - block_), stream_);
    out_ = block_;
  }
}
