// The trace line of the segment clipper: "%.2f %.2f %.2f %.2f m=%.2f\n"
// with p0.x, p1.x, p0.y, p1.y and the slope, formatted as the C locale
// formats it whatever locale the host has set, and written to the stream
// the writer's owner gives it (standard output, for the plug-in's layers).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "geodata/line_set/geo_types.h"
#include "geodata/trace/first_pass.h"
#include "geodata/trace/fixed_format.h"
#include "geodata/trace/packed_fixed2.h"

// Longest trace line: five values of up to 313 characters (fixed_format.h),
// four spaces, "m=" and the line feed.
constexpr std::size_t kClipTraceMaxChars = 5 * kFixed2MaxChars + 4 + 2 + 1;

// Gathers trace lines in a block of its own and writes the block to its
// stream with one fwrite when the next line might not fit, and when flushed
// or destroyed: a rebuild writes a line for nearly every edge in view, and
// one fwrite a line would cost more than formatting it. The code that
// decides the lines (the rebuild's copy loop, the clipper) is handed the
// writer by reference; nothing else writes to the stream while it holds
// lines, so the bytes on the stream and their order are those of writing
// each line at once. A failed write (a closed standard output) loses those
// lines and nothing else.
//
// The block lives on the heap, taken when the writer is made: the owner
// that lives as long as its trace (a line layer, made at library load)
// keeps one writer, so a rebuild step called on the host's stack adds
// nothing of the block to it. Without memory for the block the writer
// gathers lines in a small block inside itself, a line or two at a time.
class ClipTraceWriter {
 public:
  // The size of the block the lines are gathered in, unless the owner
  // gives another.
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  // The most bytes given to Text that go to the stream in one write: less
  // than a pipe holds (64 KiB), so that a reader draining the pipe on
  // another processor has taken part of one piece when the next goes in,
  // and the writer seldom waits on a full pipe for a reader whose processor
  // has to wake first; and no smaller than that asks, since each write also
  // costs a switch to a reader that shares the writer's processor.
  static constexpr std::size_t kTextPieceBytes = std::size_t{48} << 10;
  // The smallest block: room for two of the longest lines.
  static constexpr std::size_t kMinBlockBytes = 2 * (kClipTraceMaxChars + 8);

  // Writes to `stream`, which is not owned and must outlive the writer, in
  // blocks of `blockBytes` (at least kMinBlockBytes).
  explicit ClipTraceWriter(std::FILE* stream, std::size_t blockBytes = kBlockBytes);
  ~ClipTraceWriter();
  ClipTraceWriter(const ClipTraceWriter&) = delete;
  ClipTraceWriter& operator=(const ClipTraceWriter&) = delete;

  // Writes what was gathered to the old stream, then writes to `stream`.
  void SetStream(std::FILE* stream) {
    Flush();
    stream_ = stream;
  }
  std::FILE* stream() const { return stream_; }

  // The trace line of p0, p1 and m. When p0 is the p1 of the line before
  // (the next edge of a polyline), its texts are written again from the
  // hundredths kept from that line.
  [[gnu::always_inline]] void Line(GeoPoint p0, GeoPoint p1, double m) {
    MakeRoom();
    out_ = Assemble(KeptTexts{p0, p1, m, x_, y_}, out_);
  }

  // The trace line of the first pass over edge[0]-edge[1] (first_pass.h),
  // whose coordinates have the packed texts `from` and `to`, and whose slope
  // has `slope` (kNotPacked: none, and it is worked out from the points).
  [[gnu::always_inline]] void PackedLine(PackedPoint from, PackedPoint to, PackedFixed2 slope, const GeoPoint* edge) {
    MakeRoom();
    out_ = Assemble(PackedTexts{from, to, slope, edge}, out_);
  }

  // The trace lines of every edge of a polyline of `count` points copied
  // whole (point_texts.h): PackedLine for each edge in turn, with
  // `texts[j]` the texts of `points[j]` and `slopes[j]` that of the slope
  // from it to the next.
  [[gnu::always_inline]] void PackedLines(const PackedPoint* texts, const PackedFixed2* slopes, const GeoPoint* points,
                                          std::uint32_t count) {
    if (count < 2) {
      return;
    }
    PutText();
    const std::uint32_t edges = count - 1;
    char* p = out_;
    std::uint32_t written = 0;
    // Most polylines: every line fits in the room left, counted at its
    // longest, so the room is checked once for them all; the first bound
    // keeps the product below 2^32.
    if (edges <= kMaxBlockLines && edges * kPackedLineMaxChars <= static_cast<std::size_t>(end_ - p)) [[likely]] {
      written = PackedRun(texts, slopes, edges, p);
    }
    out_ = p;
    if (written != edges) [[unlikely]] {
      PackedLinesInPieces(texts + written, slopes + written, points + written, edges - written);
    }
  }

  // Bytes of trace already made (kept_trace_texts.h), in the order of the
  // lines they hold. They are taken when the writer is next given a line
  // or flushed, and must stay as they are until then: bytes that follow on
  // from the last bytes given are taken with them at once, copied into the
  // block, or, a block of them or more, written to the stream from where
  // they lie.
  [[gnu::always_inline]] void Text(const char* bytes, std::size_t size) {
    if (bytes != textEnd_) {
      PutText();
      text_ = bytes;
    }
    textEnd_ = bytes + size;
  }

  // The bytes PackedLines writes for a polyline of `count` points (two or
  // more), written at `out`: returns their end, or null when they might
  // not all fit before `end`, counted at the longest lines. Nothing is
  // stored at or past `end`.
  [[gnu::always_inline]] static char* AssembleWholeLines(const PackedPoint* texts, const PackedFixed2* slopes,
                                                         const GeoPoint* points, std::uint32_t count, char* out,
                                                         const char* end) {
    const std::uint32_t edges = count - 1;
    if (edges > kMaxBlockLines || edges * kPackedLineMaxChars > static_cast<std::size_t>(end - out)) [[unlikely]] {
      return nullptr;
    }
    const std::uint32_t written = PackedRun(texts, slopes, edges, out);
    if (written == edges) [[likely]] {
      return out;
    }
    return AssembleFromUnpackedSlope(texts + written, slopes + written, points + written, edges - written, out, end);
  }

  // Writes the lines gathered to the stream.
  void Flush();

  // The longest line of PackedRun, four coordinates and a slope of
  // kPackedFixed2MaxChars each. What WritePackedFixed2 stores past a text
  // is written over by the rest of the line, or, past the slope's, lies
  // within the room of the longest slope and the line feed, so that no
  // line stores past kPackedLineMaxChars from its start.
  static constexpr std::size_t kPackedLineMaxChars = 5 * kPackedFixed2MaxChars + 4 + 2 + 1;

  // The trace line from the texts of its five values, each put by one of
  // `texts`' members at the place given and returning the end of its text:
  // the one assembly of the line, for every form its values come in.
  template <typename Texts>
  [[gnu::always_inline]] static char* Assemble(Texts texts, char* p) {
    p = texts.X0(p);
    *p++ = ' ';
    p = texts.X1(p);
    *p++ = ' ';
    p = texts.Y0(p);
    *p++ = ' ';
    p = texts.Y1(p);
    std::memcpy(p, " m=", 3);
    p += 3;
    p = texts.M(p);
    *p++ = '\n';
    return p;
  }

 private:
  // A value of the line before, kept as the formatter's short form of it
  // so that the same value is written again from integers alone. Copying
  // its text back from the block instead would load bytes that were stored
  // just before, in pieces, which the processor cannot forward to one wide
  // load: it waits for the stores to finish. The form depends on the value
  // alone, so it stays right whatever is written in between.
  struct KeptValue {
    std::uint64_t bits = 0;
    ShortFixed2 parts{};
    bool kept = false;  // false: nothing kept, or a value off the short path
  };

  [[gnu::always_inline]] static char* PutKept(double value, const KeptValue& kept, char* out) {
    if (kept.kept && std::bit_cast<std::uint64_t>(value) == kept.bits) {
      return WriteShortFixed2(kept.parts, out);
    }
    return out + FormatFixed2(value, out);
  }

  [[gnu::always_inline]] static char* PutAndKeep(double value, KeptValue& kept, char* out) {
    kept.bits = std::bit_cast<std::uint64_t>(value);
    kept.kept = ToShortFixed2(value, kept.parts);
    if (kept.kept) {
      return WriteShortFixed2(kept.parts, out);
    }
    return out + FormatFixed2Exact(value, out);
  }

  // The five texts of Line: p0's from the values kept, p1's kept anew.
  struct KeptTexts {
    GeoPoint p0;
    GeoPoint p1;
    double m;
    KeptValue& x;
    KeptValue& y;
    char* X0(char* p) const { return PutKept(p0.x, x, p); }
    char* X1(char* p) const { return PutAndKeep(p1.x, x, p); }
    char* Y0(char* p) const { return PutKept(p0.y, y, p); }
    char* Y1(char* p) const { return PutAndKeep(p1.y, y, p); }
    char* M(char* p) const { return p + FormatFixed2(m, p); }
  };

  // The five texts of PackedLine, from the table of packed texts.
  struct PackedTexts {
    PackedPoint from;
    PackedPoint to;
    PackedFixed2 slope;
    const GeoPoint* edge;
    char* X0(char* p) const { return WritePackedFixed2(from.x, p); }
    char* X1(char* p) const { return WritePackedFixed2(to.x, p); }
    char* Y0(char* p) const { return WritePackedFixed2(from.y, p); }
    char* Y1(char* p) const { return WritePackedFixed2(to.y, p); }
    char* M(char* p) const {
      return slope != kNotPacked ? WritePackedFixed2(slope, p) : p + FormatFixed2(FirstPassSlope(edge[0], edge[1]), p);
    }
  };

  // AssembleWholeLines from the first of `edges` edges (at least one),
  // whose slope has no packed text.
  static char* AssembleFromUnpackedSlope(const PackedPoint* texts, const PackedFixed2* slopes, const GeoPoint* points,
                                         std::uint32_t edges, char* out, const char* end);

  // PackedLines for `edges` edges (at least one) that may not fit in the
  // room left, or whose slopes are not all packed: as many lines as fit at
  // a time, and a line without a packed slope on its own.
  void PackedLinesInPieces(const PackedPoint* texts, const PackedFixed2* slopes, const GeoPoint* points,
                           std::uint32_t edges);

  static_assert(kPackedFixed2StoredBytes <= kPackedFixed2MaxChars + 1);

  // The lines of the first `count` edges, or of those before the first
  // whose slope is kNotPacked, at `p`, which is moved past them; returns how
  // many were written. The caller has room for `count` lines of
  // kPackedLineMaxChars.
  [[gnu::always_inline]] static std::uint32_t PackedRun(const PackedPoint* texts, const PackedFixed2* slopes,
                                                        std::uint32_t count, char*& p) {
    char* out = p;
    const PackedPoint* from = texts;
    const PackedPoint* const end = texts + count;
    for (; from != end; ++from, ++slopes) {
      const PackedFixed2 slope = *slopes;
      if (slope == kNotPacked) [[unlikely]] {
        break;
      }
      // Each text's store writes the space after it.
      out = WritePackedFixed2(from[0].x, out) + 1;
      out = WritePackedFixed2(from[1].x, out) + 1;
      out = WritePackedFixed2(from[0].y, out) + 1;
      out = WritePackedFixed2(from[1].y, out);
      std::memcpy(out, " m= ", 4);
      // The line feed goes where the slope's text ends, and the next line
      // after it, both from the one place the end is worked out from.
      const std::size_t slopeEnd = static_cast<std::size_t>(WritePackedFixed2(slope, out + 3) - out);
      out[slopeEnd] = '\n';
      out += slopeEnd + 1;
    }
    p = out;
    return static_cast<std::uint32_t>(from - texts);
  }

  // Takes the bytes given to Text.
  [[gnu::always_inline]] void PutText() {
    if (textEnd_ != text_) {
      CopyText();
    }
  }
  void CopyText();
  // Writes the block to the stream.
  void WriteBlock();

  [[gnu::always_inline]] void MakeRoom() {
    PutText();
    if (out_ > last_) {
      Flush();
    }
  }

  // Room for one longest line past last_, and a line before it.
  static constexpr std::size_t kFallbackBytes = kMinBlockBytes;
  // More lines of PackedRun than any block has room for, and few enough
  // that their bytes counted at the longest stay below 2^32.
  static constexpr std::uint32_t kMaxBlockLines = UINT32_MAX / kPackedLineMaxChars;

  std::FILE* stream_;
  char* block_;  // from the heap, or fallback_
  char* out_;    // where the next line goes
  // The last place with room for the longest line, and for the bytes that
  // WritePackedFixed2 stores past a text.
  const char* last_;
  const char* end_;  // the end of the block
  // The bytes given to Text and not yet copied.
  const char* text_ = nullptr;
  const char* textEnd_ = nullptr;
  KeptValue x_;
  KeptValue y_;
  char fallback_[kFallbackBytes];
};
