#include "geodata/trace/trace_writer.h"

#include <algorithm>
#include <cstdlib>

static_assert(kClipTraceMaxChars == 5 * kFixed2MaxChars + 4 + 2 + 1);

ClipTraceWriter::ClipTraceWriter(std::FILE* stream, std::size_t blockBytes) : stream_(stream), block_(nullptr) {
  blockBytes = std::max(blockBytes, kMinBlockBytes);
  block_ = static_cast<char*>(std::malloc(blockBytes));
  const std::size_t bytes = block_ != nullptr ? blockBytes : kFallbackBytes;
  if (block_ == nullptr) {
    block_ = fallback_;
  }
  out_ = block_;
  last_ = block_ + (bytes - kClipTraceMaxChars - 8);
  end_ = block_ + bytes;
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

void ClipTraceWriter::PackedLinesInPieces(const PackedPoint* texts, const PackedFixed2* slopes, const GeoPoint* points,
                                          std::uint32_t edges) {
  char* p = out_;
  for (;;) {
    const auto room = static_cast<std::size_t>(end_ - p);
    std::uint32_t fit = edges;
    if (edges > room / kPackedLineMaxChars) {
      fit = static_cast<std::uint32_t>(room / kPackedLineMaxChars);
    }
    const std::uint32_t written = PackedRun(texts, slopes, fit, p);
    texts += written;
    slopes += written;
    points += written;
    edges -= written;
    out_ = p;
    if (edges == 0) {
      return;
    }
    if (written == fit) {
      Flush();
    } else {
      // A slope without a packed text, worked out from the points.
      PackedLine(texts[0], texts[1], kNotPacked, points);
      ++texts;
      ++slopes;
      ++points;
      --edges;
      if (edges == 0) {
        return;
      }
    }
    p = out_;
  }
}
