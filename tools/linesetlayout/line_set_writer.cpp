/*
 * Turns a chosen layout into line-set text, one piece at a time. For each piece the points of its
 * source polyline are parsed again, cut in two if the piece is a half, and written under a header
 * whose box covers just the points of that piece. Coordinates go out as the text they were read
 * from, while the parsed doubles serve the boxes and midpoints. Text collects in a buffer that
 * reaches the stream in large blocks, so the stream must outlive the writer.
 */
#include "line_set_writer.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace linesetlayout {

namespace {

// Output gathered in a buffer and written in blocks.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out_(out) { buffer_.reserve(kBlock + 256); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Only this overload checks the block size; the other appends just grow the buffer until the
  // next text comes through here. The 256 spare bytes reserved in the constructor leave room for
  // such an overrun.
  void Put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBlock) {
      Flush();
    }
  }
  void Put(char c) { buffer_.push_back(c); }
  void PutFixed(double value) {
    char digits[64];
    // std::to_chars ignores the locale, so the decimal mark is a point everywhere.
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    buffer_.append(digits, result.ptr);
  }
  void PutInteger(std::uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer_.append(digits, result.ptr);
  }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::ostream& out_;
  std::string buffer_;
};

// The texts are views, so the set's text, or the strings of a computed midpoint, must outlive the
// point.
struct Point {
  std::string_view xText;
  std::string_view yText;
  double x;
  double y;
};

// The points of one polyline, read again from the text the parser checked.
void ReadPoints(const ConvertedSet& set, const ConvertedPolyline& polyline, std::vector<Point>& points) {
  points.clear();
  // Points are found by walking: each PointAt call yields the offset of the next one, so they
  // can't be read out of order.
  std::size_t offset = polyline.firstPoint;
  for (std::uint32_t k = 0; k < polyline.record.pointCount; ++k) {
    const PointText text = PointAt(set.text, offset);
    Point point{text.x, text.y, 0.0, 0.0};
    ReadNumber(text.x, point.x);
    ReadNumber(text.y, point.y);
    points.push_back(point);
    offset = text.next;
  }
}

void WritePolyline(BlockWriter& out, std::uint64_t number, const Point* first, const Point* past) {
  // The box starts from the first point, so the range must hold at least one.
  double minX = first->x;
  double maxX = first->x;
  double minY = first->y;
  double maxY = first->y;
  for (const Point* p = first; p != past; ++p) {
    minX = p->x < minX ? p->x : minX;
    maxX = p->x > maxX ? p->x : maxX;
    minY = p->y < minY ? p->y : minY;
    maxY = p->y > maxY ? p->y : maxY;
  }
  out.PutInteger(number);
  for (const double value : {minX, minY, maxX, maxY}) {
    out.Put(' ');
    out.PutFixed(value);
  }
  out.Put(' ');
  out.PutInteger(static_cast<std::uint64_t>(past - first));
  out.Put('\n');
  for (const Point* p = first; p != past; ++p) {
    out.Put(p->xText);
    out.Put(' ');
    out.Put(p->yText);
    out.Put('\n');
  }
}

std::string FixedText(double value) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  return std::string(digits, result.ptr);
}

}  // namespace

void WriteLineSet(const ConvertedSet& set, const ChunkLayout& layout, std::uint32_t threshold, std::ostream& out) {
  BlockWriter writer(out);
  writer.PutInteger(layout.pieces.size());
  writer.Put(' ');
  writer.PutInteger(layout.chunks);
  writer.Put(' ');
  writer.PutInteger(threshold);
  writer.Put('\n');
  std::vector<Point> points;
  for (std::size_t position = 0; position < layout.pieces.size(); ++position) {
    const Piece& piece = layout.pieces[position];
    ReadPoints(set, set.polylines[piece.polyline], points);
    const std::size_t count = points.size();
    if (piece.half == PieceHalf::kWhole) {
      WritePolyline(writer, position, points.data(), points.data() + count);
      continue;
    }
    // A two-point polyline is cut at its midpoint, written to six decimals
    // and read back as it is written.
    std::string midX;
    // Both strings are declared outside the branch because the inserted point only views them, and
    // WritePolyline reads those views after the branch ends.
    std::string midY;
    if (count == 2) {
      midX = FixedText((points[0].x + points[1].x) / 2);
      midY = FixedText((points[0].y + points[1].y) / 2);
      Point middle{midX, midY, 0.0, 0.0};
      ReadNumber(midX, middle.x);
      ReadNumber(midY, middle.y);
      points.insert(points.begin() + 1, middle);
    }
    // The halves share the middle point.
    const std::size_t middle = (points.size() + 1) / 2 - 1;
    // Five points give middle 2: the halves are points 0 to 2 and 2 to 4. Four give middle 1, so
    // the second half gets the extra edge. A cut two-point line has three points by now, and each
    // half gets two.
    if (piece.half == PieceHalf::kFirst) {
      WritePolyline(writer, position, points.data(), points.data() + middle + 1);
    } else {
      WritePolyline(writer, position, points.data() + middle, points.data() + points.size());
    }
  }
  writer.Flush();
}

}  // namespace linesetlayout
