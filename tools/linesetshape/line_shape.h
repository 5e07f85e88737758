// Shapes lines for the map: from GMT's multi-segment text or from converter
// input to converter input whose polylines the plug-in scans cheaply and
// draws whole, and the copies 360 degrees over that let a view reaching
// past the antimeridian find the lines near it.
//
// Shaping, in order:
// - Longitudes are folded once into -180..180 (one turn added or taken).
// - Pieces that meet end to start are joined (GMT cuts every line at the
//   edges of its storage bins): a piece is followed by the latest piece
//   that starts on its last point, as the text of that point reads, and that
//   nothing follows yet. Open chains come first, in the order of their
//   first piece; closed rings after them.
// - An edge across the antimeridian (more than 180 degrees of longitude
//   between its ends) is cut where it crosses: the polyline ends on that
//   meridian and the next starts on the other side, at the latitude where
//   the edge meets it.
// - A polyline is cut before it would hold more than maxPoints points or
//   span more than maxSpan degrees on either axis; the two share the point
//   at the cut, so the line stays continuous.
// - A point that prints as (0, 0) moves a millionth of a degree east: the
//   plug-in marks gaps with exactly (0, 0) and never draws a line there.
//   A point that prints as the one before it is dropped.
// - Polylines of fewer than two points, and those whose box misses the
//   region (taken modulo 360 degrees of longitude), are left out.
// Points are written "%.6f;%.6f", each polyline after a "# N" line, N
// counting from 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace line_shape {

// How far, in degrees of longitude, the plug-in's widest view box reaches
// from its centre: its widest range times the box's reach per range. A
// polyline within this of +-180 is copied beyond it.
double AntimeridianReach();

// Receives the text the shaping writes, in order. The caller owns it.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// A sink that keeps everything written.
class StringSink : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

enum class InputForm {
  // GMT's "gmt coast -M" text: a line starting with ">" opens a piece; lines
  // starting with "#" and lines of fewer than two fields (split at blanks)
  // are skipped; other lines hold "lon lat" and whatever follows.
  kGmtSegments,
  // The converter's input: a line whose first word (split at blanks) is "#"
  // opens a piece, a blank line is skipped, any other line is a point, the
  // longitude before its first ";" and the latitude after it.
  kConverterInput,
};

// The region polylines are kept in, degrees; west and east may reach
// beyond +-180.
struct Region {
  double west = -180.0;
  double east = 180.0;
  double south = -90.0;
  double north = 90.0;
};

struct ShapeOptions {
  std::uint32_t maxPoints = 200;  // at least 2
  double maxSpan = 2.0;           // degrees, above 0
  bool join = true;
  Region region;
};

struct ShapeCounts {
  std::uint64_t polylines = 0;  // written
  std::uint64_t points = 0;
};

// Shapes the lines of `text`, read in `form`, into `out`. Points before the
// first line that opens a piece form a piece of their own.
ShapeCounts ShapeLines(std::string_view text, InputForm form, const ShapeOptions& options, TextSink& out);

// Writes converter input as it reads ("# ..." lines and "lon;lat" lines, as
// ShapeLines writes them), each line ending in a line feed, then a copy of
// every polyline within AntimeridianReach() of the antimeridian, 360 degrees
// over: one whose least longitude is within the reach east of -180 again
// at +360, one whose greatest is within it west of 180 again at -360. The
// copies come after all the polylines, in their order, numbered on from
// the count of polylines; a copy's longitudes are written "%.6f", its
// latitudes as they read. Returns the number of copies.
std::uint64_t AddAntimeridianCopies(std::string_view text, TextSink& out);

// The number at the start of `field` as a C library's text-to-number
// reading takes it: blanks skipped, an optional sign, a decimal number with
// optional exponent; 0 when there is none.
double LeadingNumber(std::string_view field);

}  // namespace line_shape
