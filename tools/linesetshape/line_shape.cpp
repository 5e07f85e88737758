#include "line_shape.h"

#include <charconv>
#include <cstddef>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

#include "display/map_frame.h"
#include "display/map_window.h"

namespace line_shape {
namespace {

constexpr double kReach = map_window::kWidestRange * map_frame::kViewBoxReach;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Output is handed to the sink in blocks of about this size.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The fields of a line split at runs of blanks; at most the first two.
struct TwoFields {
  std::size_t count = 0;
  std::string_view first;
  std::string_view second;
};

TwoFields BlankFields(std::string_view line) {
  TwoFields fields;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && IsBlank(line[k])) {
      ++k;
    }
    if (k == line.size()) {
      break;
    }
    const std::size_t start = k;
    while (k < line.size() && !IsBlank(line[k])) {
      ++k;
    }
    const std::string_view field = line.substr(start, k - start);
    if (fields.count == 0) {
      fields.first = field;
    } else if (fields.count == 1) {
      fields.second = field;
    }
    ++fields.count;
    if (fields.count == 2) {
      // Only whether there are two matters, and what they are.
      break;
    }
  }
  return fields;
}

// Calls `line` with each line of `text`, without its line feed; a last line
// without one counts.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& line) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t end = text.find('\n', offset);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    line(text.substr(offset, end - offset));
    offset = end + 1;
  }
}

char* WriteFixed(char* out, double value) {
  // Room for any double in fixed notation with six decimals.
  return std::to_chars(out, out + 400, value, std::chars_format::fixed, 6).ptr;
}

// Hands text to the sink in blocks.
class BlockWriter {
 public:
  explicit BlockWriter(TextSink& sink) : sink_(sink) { buffer_.reserve(kBlockBytes + 1024); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBlockBytes) {
      Flush();
    }
  }
  void PutGroupLine(std::uint64_t number) {
    char line[32] = "# ";
    char* end = std::to_chars(line + 2, line + sizeof line - 1, number).ptr;
    *end++ = '\n';
    Put(std::string_view(line, static_cast<std::size_t>(end - line)));
  }
  void Flush() {
    if (!buffer_.empty()) {
      sink_.Write(buffer_);
      buffer_.clear();
    }
  }

 private:
  TextSink& sink_;
  std::string buffer_;
};

// The text of a point as read, which decides whether two pieces meet: the
// pieces GMT cuts were printed from the same numbers.
struct PointKey {
  std::string_view x;
  std::string_view y;
  bool operator==(const PointKey&) const = default;
};

struct PointKeyHash {
  std::size_t operator()(const PointKey& key) const {
    const std::size_t a = std::hash<std::string_view>{}(key.x);
    const std::size_t b = std::hash<std::string_view>{}(key.y);
    return a ^ (b + 0x9e3779b9U + (a << 6) + (a >> 2));
  }
};

struct Point {
  double x;
  double y;
};

struct InputPiece {
  std::size_t first = 0;  // index of its first point
  std::size_t count = 0;
  PointKey firstKey;
  PointKey lastKey;
};

struct InputLines {
  std::vector<Point> points;
  std::vector<InputPiece> pieces;

  void Open() { pieces.push_back(InputPiece{points.size(), 0, {}, {}}); }

  void Add(std::string_view xText, std::string_view yText) {
    if (pieces.empty()) {
      Open();
    }
    double x = LeadingNumber(xText);
    if (x > 180.0) {
      x -= 360.0;
    } else if (x < -180.0) {
      x += 360.0;
    }
    points.push_back(Point{x, LeadingNumber(yText)});
    InputPiece& piece = pieces.back();
    const PointKey key{xText, yText};
    if (piece.count == 0) {
      piece.firstKey = key;
    }
    piece.lastKey = key;
    ++piece.count;
  }
};

InputLines ReadLines(std::string_view text, InputForm form) {
  InputLines lines;
  ForEachLine(text, [&lines, form](std::string_view line) {
    if (form == InputForm::kGmtSegments) {
      if (!line.empty() && line[0] == '>') {
        lines.Open();
        return;
      }
      const TwoFields fields = BlankFields(line);
      if ((!line.empty() && line[0] == '#') || fields.count < 2) {
        return;
      }
      lines.Add(fields.first, fields.second);
      return;
    }
    const TwoFields words = BlankFields(line);
    if (words.count == 0) {
      return;
    }
    if (words.first == "#") {
      lines.Open();
      return;
    }
    const std::size_t separator = line.find(';');
    if (separator == std::string_view::npos) {
      lines.Add(line, std::string_view());
      return;
    }
    std::string_view y = line.substr(separator + 1);
    y = y.substr(0, y.find(';'));
    lines.Add(line.substr(0, separator), y);
  });
  return lines;
}

// The polyline being written: its point lines, its box and its last point.
class PolylineBuilder {
 public:
  PolylineBuilder(const ShapeOptions& options, BlockWriter& out) : options_(options), out_(out) {}

  void AddPoint(double x, double y) {
    if (count_ > 0 && (x - lastX_ > 180.0 || lastX_ - x > 180.0)) {
      // The edge crosses the antimeridian on the side of the last point.
      const double side = lastX_ > 0.0 ? 180.0 : -180.0;
      const double shifted = side > 0.0 ? x + 360.0 : x - 360.0;
      const double t = (side - lastX_) / (shifted - lastX_);
      const double crossing = lastY_ + t * (y - lastY_);
      Append(side, crossing);
      End();
      Append(-side, crossing);
    }
    if (count_ > 0 && count_ >= options_.maxPoints) {
      Restart();
    }
    if (count_ > 1 && (Larger(maxX_, x) - Smaller(minX_, x) > options_.maxSpan ||
                       Larger(maxY_, y) - Smaller(minY_, y) > options_.maxSpan)) {
      Restart();
    }
    Append(x, y);
  }

  // Writes the polyline if it has two points or more and meets the region.
  void End() {
    if (count_ >= 2 && InRegion()) {
      out_.PutGroupLine(counts_.polylines);
      out_.Put(text_);
      ++counts_.polylines;
      counts_.points += count_;
    }
    count_ = 0;
    text_.clear();
  }

  const ShapeCounts& Counts() const { return counts_; }

 private:
  static double Smaller(double a, double b) { return a < b ? a : b; }
  static double Larger(double a, double b) { return a > b ? a : b; }

  static bool IsZeroText(std::string_view text) { return text == "0.000000" || text == "-0.000000"; }

  void Append(double x, double y) {
    char line[1024];
    char* const xEnd = WriteFixed(line, x);
    *xEnd = ';';
    char* end = WriteFixed(xEnd + 1, y);
    if (IsZeroText(std::string_view(line, static_cast<std::size_t>(xEnd - line))) &&
        IsZeroText(std::string_view(xEnd + 1, static_cast<std::size_t>(end - xEnd - 1)))) {
      x = 0.000001;
      char* const movedEnd = WriteFixed(line, x);
      *movedEnd = ';';
      end = WriteFixed(movedEnd + 1, y);
    }
    const std::string_view point(line, static_cast<std::size_t>(end - line));
    if (count_ > 0 && std::string_view(text_).substr(lastStart_, text_.size() - 1 - lastStart_) == point) {
      return;
    }
    ++count_;
    lastStart_ = text_.size();
    text_.append(point);
    text_.push_back('\n');
    if (count_ == 1) {
      minX_ = maxX_ = x;
      minY_ = maxY_ = y;
    } else {
      minX_ = x < minX_ ? x : minX_;
      maxX_ = x > maxX_ ? x : maxX_;
      minY_ = y < minY_ ? y : minY_;
      maxY_ = y > maxY_ ? y : maxY_;
    }
    lastX_ = x;
    lastY_ = y;
  }

  // Ends the polyline and starts the next on its last point.
  void Restart() {
    const double x = lastX_;
    const double y = lastY_;
    End();
    Append(x, y);
  }

  bool InRegion() const {
    const Region& region = options_.region;
    if (maxY_ < region.south || minY_ > region.north) {
      return false;
    }
    for (const double shift : {-360.0, 0.0, 360.0}) {
      if (minX_ <= region.east + shift && maxX_ >= region.west + shift) {
        return true;
      }
    }
    return false;
  }

  const ShapeOptions& options_;
  BlockWriter& out_;
  ShapeCounts counts_;
  std::string text_;           // the point lines, each ending in a line feed
  std::size_t lastStart_ = 0;  // where the last point's line starts in text_
  std::uint32_t count_ = 0;
  double minX_ = 0.0, minY_ = 0.0, maxX_ = 0.0, maxY_ = 0.0;
  double lastX_ = 0.0, lastY_ = 0.0;
};

// For each piece, the piece that follows it (kNone when none does).
std::vector<std::uint32_t> Successors(const InputLines& lines, bool join) {
  const std::size_t count = lines.pieces.size();
  std::vector<std::uint32_t> successor(count, kNone);
  if (!join) {
    return successor;
  }
  // Pieces by the text of their first point: the latest first, then each
  // one's earlier namesake.
  std::unordered_map<PointKey, std::uint32_t, PointKeyHash> latestStarting;
  std::vector<std::uint32_t> earlierStarting(count, kNone);
  latestStarting.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (lines.pieces[i].count == 0) {
      continue;
    }
    auto [entry, added] = latestStarting.try_emplace(lines.pieces[i].firstKey, i);
    if (!added) {
      earlierStarting[i] = entry->second;
      entry->second = i;
    }
  }
  std::vector<bool> followsOne(count, false);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (lines.pieces[i].count == 0) {
      continue;
    }
    const auto found = latestStarting.find(lines.pieces[i].lastKey);
    if (found == latestStarting.end()) {
      continue;
    }
    for (std::uint32_t j = found->second; j != kNone; j = earlierStarting[j]) {
      if (j != i && !followsOne[j]) {
        successor[i] = j;
        followsOne[j] = true;
        break;
      }
    }
  }
  return successor;
}

}  // namespace

double AntimeridianReach() { return kReach; }

double LeadingNumber(std::string_view field) {
  std::size_t k = 0;
  while (k < field.size() &&
         (IsBlank(field[k]) || field[k] == '\r' || field[k] == '\n' || field[k] == '\v' || field[k] == '\f')) {
    ++k;
  }
  bool negative = false;
  if (k < field.size() && (field[k] == '+' || field[k] == '-')) {
    negative = field[k] == '-';
    ++k;
  }
  // The sign is taken here, so "+-1" reads as no number.
  if (k == field.size() || field[k] == '-') {
    return 0.0;
  }
  double value = 0.0;
  const auto result = std::from_chars(field.data() + k, field.data() + field.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc{}) {
    value = 0.0;
  }
  return negative ? -value : value;
}

ShapeCounts ShapeLines(std::string_view text, InputForm form, const ShapeOptions& options, TextSink& out) {
  const InputLines lines = ReadLines(text, form);
  const std::vector<std::uint32_t> successor = Successors(lines, options.join);
  const std::size_t count = lines.pieces.size();
  std::vector<bool> followsOne(count, false);
  for (const std::uint32_t j : successor) {
    if (j != kNone) {
      followsOne[j] = true;
    }
  }
  std::vector<bool> done(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    done[i] = lines.pieces[i].count == 0;
  }
  BlockWriter writer(out);
  PolylineBuilder builder(options, writer);
  // Open chains start at a piece that nothing leads to; what is left after
  // them are closed rings, which may start anywhere.
  for (const bool rings : {false, true}) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (done[i] || (!rings && followsOne[i])) {
        continue;
      }
      for (std::uint32_t s = i; s != kNone && !done[s]; s = successor[s]) {
        done[s] = true;
        const InputPiece& piece = lines.pieces[s];
        // A joined piece's first point ends the piece before it.
        for (std::size_t k = piece.first + (s != i ? 1 : 0); k < piece.first + piece.count; ++k) {
          builder.AddPoint(lines.points[k].x, lines.points[k].y);
        }
      }
      builder.End();
    }
  }
  writer.Flush();
  return builder.Counts();
}

std::uint64_t AddAntimeridianCopies(std::string_view text, TextSink& out) {
  BlockWriter writer(out);
  std::string copies;
  std::vector<std::size_t> copyEnds;  // where each copy's point lines end in `copies`
  std::uint64_t polylines = 0;
  // The point lines of the polyline being read.
  std::vector<std::string_view> points;
  double minX = 0.0;
  double maxX = 0.0;
  const auto copy = [&](double by) {
    char number[512];
    for (const std::string_view point : points) {
      const std::size_t separator = point.find(';');
      const std::string_view xText = point.substr(0, separator);
      std::string_view yText;
      if (separator != std::string_view::npos) {
        yText = point.substr(separator + 1);
        yText = yText.substr(0, yText.find(';'));
      }
      copies.append(number, WriteFixed(number, LeadingNumber(xText) + by));
      copies.push_back(';');
      copies.append(yText);
      copies.push_back('\n');
    }
    copyEnds.push_back(copies.size());
  };
  const auto flush = [&]() {
    if (!points.empty()) {
      ++polylines;
      if (minX <= -180.0 + kReach) {
        copy(360.0);
      }
      if (maxX >= 180.0 - kReach) {
        copy(-360.0);
      }
    }
    points.clear();
  };
  ForEachLine(text, [&](std::string_view line) {
    if (line.substr(0, line.find(';')).substr(0, 2) == "# ") {
      flush();
    } else {
      const double x = LeadingNumber(line.substr(0, line.find(';')));
      if (points.empty() || x < minX) {
        minX = x;
      }
      if (points.empty() || x > maxX) {
        maxX = x;
      }
      points.push_back(line);
    }
    writer.Put(line);
    writer.Put("\n");
  });
  flush();
  std::uint64_t number = polylines;
  std::size_t start = 0;
  for (const std::size_t end : copyEnds) {
    writer.PutGroupLine(number++);
    writer.Put(std::string_view(copies).substr(start, end - start));
    start = end;
  }
  writer.Flush();
  return copyEnds.size();
}

}  // namespace line_shape
