#include "geodata/trace/trace_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
  PutText();
  WriteBlock();
}

void ClipTraceWriter::WriteBlock() {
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

void ClipTraceWriter::CopyText() {
  const char* bytes = text_;
  auto size = static_cast<std::size_t>(textEnd_ - text_);
  text_ = nullptr;
  textEnd_ = nullptr;
  // Bytes of a block or more go to the stream as they lie, after the lines
  // gathered before them, in pieces of kTextPieceBytes: copying them into
  // the block first would only hand the stream the same bytes later.
  if (size >= static_cast<std::size_t>(end_ - block_)) {
    WriteBlock();
    while (size >= kTextPieceBytes) {
      std::fwrite(bytes, 1, kTextPieceBytes, stream_);
      bytes += kTextPieceBytes;
      size -= kTextPieceBytes;
    }
  }
  // The whole block is the bytes' room: only a line needs the room past
  // last_. So the stream is given whole blocks while bytes are copied.
  for (;;) {
    const auto room = static_cast<std::size_t>(end_ - out_);
    if (size <= room) {
      std::memcpy(out_, bytes, size);
      out_ += size;
      return;
    }
    std::memcpy(out_, bytes, room);
    out_ += room;
    bytes += room;
    size -= room;
    WriteBlock();
  }
}

char* ClipTraceWriter::AssembleFromUnpackedSlope(const PackedPoint* texts, const PackedFixed2* slopes,
                                                 const GeoPoint* points, std::uint32_t edges, char* out,
                                                 const char* end) {
  for (;;) {
    // The line whose slope is worked out from the points.
    if (static_cast<std::size_t>(end - out) < kClipTraceMaxChars + kPackedFixed2StoredBytes) {
      return nullptr;
    }
    out = Assemble(PackedTexts{texts[0], texts[1], kNotPacked, points}, out);
    ++texts;
    ++slopes;
    ++points;
    --edges;
    if (edges == 0) {
      return out;
    }
    // The rest of the lines counted at their longest: one check of room
    // for them all.
    if (edges * kPackedLineMaxChars > static_cast<std::size_t>(end - out)) {
      return nullptr;
    }
    const std::uint32_t written = PackedRun(texts, slopes, edges, out);
    texts += written;
    slopes += written;
    points += written;
    edges -= written;
    if (edges == 0) {
      return out;
    }
  }
}
