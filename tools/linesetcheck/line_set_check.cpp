#include "line_set_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/map_frame_layout.h"
#include "display/map_window.h"
#include "field_text.h"
#include "file_pieces.h"
#include "geodata/line_set/byte_order_mark.h"
#include "geodata/line_set/field_reader.h"
#include "geodata/line_set/line_pieces.h"
#include "geodata/line_set/line_set.h"
#include "geodata/line_set/truncation_allowance.h"

namespace linesetcheck {

namespace {

constexpr double kLongitudeLimit = 180.0;
constexpr double kLatitudeLimit = 90.0;

// How far past the antimeridian the widest view box reaches. make-data
// writes every polyline within this of +-180 a second time, 360 degrees
// over, so that such a view finds it: a polyline whose box meets
// -180 - reach .. 180 + reach is one a view can need, whatever longitudes
// its points have.
constexpr double kViewReachPastAntimeridian = map_window::kWidestRange * map_frame::kViewBoxReach;

// Longitude an edge may span before it is taken the long way round, and
// the widest a polyline's points may spread before every view along its
// latitudes meets its box.
constexpr double kHalfGlobe = 180.0;

bool AViewCanReach(double minX, double maxX) {
  return maxX >= -kLongitudeLimit - kViewReachPastAntimeridian && minX <= kLongitudeLimit + kViewReachPastAntimeridian;
}

// Shortest text that reads back as the same double.
std::string Show(double value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the conversion cannot run out of room and its error code needs no test. to_chars writes no
  // terminating NUL, hence the string is built from the end pointer.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string ShowBox(double minX, double minY, double maxX, double maxY) {
  return "longitude " + Show(minX) + ".." + Show(maxX) + ", latitude " + Show(minY) + ".." + Show(maxY);
}

// A stretch of the file's text, end exclusive. It points into the caller's buffer and owns
// nothing.
struct Field {
  const char* begin;
  const char* end;
};

// An empty stretch counts as a line end too.
bool IsLineEndOnly(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p) {
    if (*p != '\r' && *p != '\n') {
      return false;
    }
  }
  return true;
}

// The fields of one line: all of them counted, the first kKept kept, which
// is more than any kind of line uses.
class LineFields {
 public:
  static constexpr std::size_t kKept = 7;

  // Fields beyond the kept ones still raise the count, so a line of nine fields has size() 9 but
  // stores seven. This lets the report name the true number without any allocation.
  void Add(const Field& field) {
    if (count_ < kKept) {
      kept_[count_] = field;
    }
    ++count_;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The index must be below both size() and kKept; a test against size() alone is not enough on a
  // line with many fields. The callers here go no further than index 5.
  const Field& operator[](std::size_t i) const { return kept_[i]; }
  const Field* begin() const { return kept_; }
  // Stops at the stored fields, so a loop over a line of nine fields visits seven.
  const Field* end() const { return kept_ + (count_ < kKept ? count_ : kKept); }

 private:
  Field kept_[kKept] = {};
  std::size_t count_ = 0;
};

// Where the checker's pieces come from: the loader's pieces of the text,
// how many are left, and the whole length of a line too long for one.
class PieceSource {
 public:
  virtual ~PieceSource() = default;
  // The next piece, valid until the next call; `endsFile` when it is the
  // last one.
  virtual bool Next(const char*& begin, const char*& end, bool& endsFile) = 0;
  // Pieces after the one handed out last, each a line to the loader.
  virtual std::size_t PiecesLeft() const = 0;
  // Characters, line feed included, of the line whose first piece was
  // handed out last, when that piece does not end it.
  virtual std::size_t LongLineLength() const = 0;
};

// The pieces of a text held whole.
class TextPieces final : public PieceSource {
 public:
  TextPieces(const char* begin, const char* end) : reader_(begin, end), fileEnd_(end) {}
  bool Next(const char*& begin, const char*& end, bool& endsFile) override {
    if (!reader_.Next(begin, end)) {
      return false;
    }
    last_ = begin;
    endsFile = end == fileEnd_;
    return true;
  }
  std::size_t PiecesLeft() const override { return reader_.PiecesLeft(); }
  std::size_t LongLineLength() const override {
    const void* lineFeed = std::memchr(last_, '\n', static_cast<std::size_t>(fileEnd_ - last_));
    const char* end = lineFeed != nullptr ? static_cast<const char*>(lineFeed) + 1 : fileEnd_;
    return static_cast<std::size_t>(end - last_);
  }

 private:
  LinePieceReader reader_;
  const char* fileEnd_;
  const char* last_ = nullptr;
};

// The pieces of a file read in blocks, with their count and the lengths of
// its long lines taken in a first pass over it. A file that changes
// between the passes is checked as the second pass reads it, with the
// counts of the first.
class StreamedPieces final : public PieceSource {
 public:
  StreamedPieces(FilePieces& pieces, std::size_t count, std::vector<std::size_t> longLineLengths)
      : pieces_(pieces), left_(count), longLineLengths_(std::move(longLineLengths)) {}
  bool Next(const char*& begin, const char*& end, bool& endsFile) override {
    if (!pieces_.Next(begin, end, endsFile)) {
      return false;
    }
    left_ -= left_ > 0 ? 1 : 0;
    const bool longLineStarts = !insideLongLine_ && end[-1] != '\n' && !endsFile;
    insideLongLine_ = end[-1] != '\n' && !endsFile;
    if (longLineStarts) {
      length_ = nextLongLine_ < longLineLengths_.size() ? longLineLengths_[nextLongLine_++]
                                                        : static_cast<std::size_t>(end - begin);
    }
    return true;
  }
  std::size_t PiecesLeft() const override { return left_; }
  std::size_t LongLineLength() const override { return length_; }

 private:
  FilePieces& pieces_;
  std::size_t left_;
  std::vector<std::size_t> longLineLengths_;
  std::size_t nextLongLine_ = 0;
  bool insideLongLine_ = false;
  std::size_t length_ = 0;
};

// The pieces of the file, each with the line of the file it comes from. A
// line longer than a piece arrives as several pieces of the same line.
class NumberedPieces {
 public:
  explicit NumberedPieces(PieceSource& source) : source_(source) {}

  // The next piece; `longLine` is set on the first piece of a line that
  // does not fit one piece.
  bool Next(const char*& begin, const char*& end, std::size_t& line, bool& longLine) {
    bool endsFile = false;
    if (!source_.Next(begin, end, endsFile)) {
      return false;
    }
    line = nextLine_;
    const bool endsLine = end[-1] == '\n' || endsFile;
    continuation_ = insideLongLine_;
    longLine = !endsLine && !insideLongLine_;
    insideLongLine_ = !endsLine;
    if (endsLine) {
      ++nextLine_;
    }
    return true;
  }

  // The piece handed out last is the rest of a line too long for one.
  bool Continues() const { return continuation_; }

  // Pieces after the one handed out last, each a line to the loader.
  std::size_t PiecesLeft() const { return source_.PiecesLeft(); }

  // Characters of the long line whose first piece was handed out last,
  // line feed included.
  std::size_t LongLineLength() const { return source_.LongLineLength(); }

 private:
  PieceSource& source_;
  std::size_t nextLine_ = 1;
  bool insideLongLine_ = false;
  bool continuation_ = false;
};

class Checker {
 public:
  // `source` hands out the pieces after the mark, if the file starts with
  // one; `fileBytes` counts the mark.
  Checker(PieceSource& source, bool startsWithMark, std::uint64_t fileBytes)
      : startsWithMark_(startsWithMark), pieces_(source), fileBytes_(fileBytes) {}

  LineSetCheck Run() {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::size_t line = 0;
    if (startsWithMark_) {
      Report(1, Severity::kWarning,
             "the file starts with a UTF-8 byte-order mark (the bytes EF BB BF that editors write for \"UTF-8 "
             "with BOM\"); the loader skips it and reads the rest, but the mark is invisible in most editors: "
             "save the file as plain UTF-8 or ASCII to drop it");
    }
    if (!NextLine(begin, end, line)) {
      Report(1, Severity::kError, "the file is empty: without a set header the layer holds no lines");
      return std::move(check_);
    }
    ReadSetHeader(begin, end, line);
    std::uint32_t records = 0;
    bool fileEnded = false;
    while (records < announcedPolylines_ && !fileEnded) {
      if (!NextLine(begin, end, line)) {
        break;
      }
      fileEnded = !ReadPolyline(begin, end, line);
      ++records;
    }
    if (records < announcedPolylines_) {
      std::string message = "the set header announces " + std::to_string(announcedPolylines_) +
                            " polylines; the file holds " + std::to_string(records) +
                            " (the loader leaves the others empty)";
      if (check_.figures.segmentCount < announcedPolylines_) {
        message += "; no file of " + std::to_string(fileBytes_) + " bytes holds that many: the loader keeps " +
                   std::to_string(check_.figures.segmentCount) + " records";
      }
      Report(1, Severity::kError, message);
    }
    if (!fileEnded) {
      ReadTrailingLines();
    }
    RefuseWhatTheLoaderRefuses();
    // A count or a box is judged once what follows it has been read; the
    // report goes by the lines of the file.
    std::stable_sort(check_.problems.begin(), check_.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    GatherRepeats(check_.problems);
    return std::move(check_);
  }

 private:
  // The loader refuses a set whose records and points would take more host
  // memory than its file's size allows (line_set.h), and keeps none.
  void RefuseWhatTheLoaderRefuses() {
    std::uint64_t points = 0;
    for (const PolylineRecord& polyline : check_.polylines) {
      points += polyline.pointCount;
    }
    LineSetFigures& figures = check_.figures;
    const std::uint64_t bytes = HostBytesOf(figures.segmentCount, points);
    if (bytes <= HostBytesAllowed(fileBytes_)) {
      return;
    }
    Report(1, Severity::kError,
           "the plug-in refuses this file: its " + std::to_string(figures.segmentCount) + " records and " +
               std::to_string(points) + " points would take " + std::to_string(bytes) +
               " bytes of the simulator's memory, more than " + std::to_string(kHostBytesPerFileByte) +
               " for each of the file's " + std::to_string(fileBytes_) +
               " bytes (its lines are mostly blank, or hold fewer fields than they need); the map shows none of it");
    figures.segmentCount = 0;
    figures.chunkSize = 0;
    check_.polylines.clear();
  }

  void Report(std::size_t line, Severity severity, std::string message) {
    check_.problems.push_back(Problem{line, severity, std::move(message)});
  }

  // The same message on many lines says no more than once: it stays at its
  // first line, with the count and the last line. `problems` is in line
  // order.
  static void GatherRepeats(std::vector<Problem>& problems) {
    // By the hash of the message, the problems kept so far that carry it;
    // the messages themselves are not copied.
    std::unordered_multimap<std::size_t, std::size_t> kept;
    std::size_t keptCount = 0;
    for (std::size_t p = 0; p < problems.size(); ++p) {
      Problem& problem = problems[p];
      const std::size_t hash = std::hash<std::string>{}(problem.message);
      Problem* earlier = nullptr;
      const auto [first, last] = kept.equal_range(hash);
      for (auto at = first; at != last && earlier == nullptr; ++at) {
        Problem& candidate = problems[at->second];
        earlier = candidate.severity == problem.severity && candidate.message == problem.message ? &candidate : nullptr;
      }
      if (earlier != nullptr) {
        earlier->lines += problem.lines;
        earlier->lastLine = problem.line;
        continue;
      }
      if (keptCount != p) {
        problems[keptCount] = std::move(problem);
      }
      kept.emplace(hash, keptCount);
      ++keptCount;
    }
    problems.resize(keptCount);
  }

  // What follows the last polyline the set header announces: the loader
  // reads none of it. Empty lines change nothing on the map; text is lost.
  void ReadTrailingLines() {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::size_t line = 0;
    std::size_t firstEmpty = 0;
    while (NextLine(begin, end, line)) {
      if (!IsEmptyLine(begin, end)) {
        Report(line, Severity::kError,
               "text after the last of the " + std::to_string(announcedPolylines_) +
                   " polylines the set header announces: the loader does not read it");
        return;
      }
      firstEmpty = firstEmpty == 0 ? line : firstEmpty;
    }
    if (firstEmpty != 0) {
      Report(firstEmpty, Severity::kWarning,
             "an empty line after the last of the " + std::to_string(announcedPolylines_) +
                 " polylines the set header announces: the loader does not read it; the map is the same without it");
    }
  }

  // The next piece, reported when it is the start of an overlong line or
  // holds a NUL byte.
  bool NextLine(const char*& begin, const char*& end, std::size_t& line) {
    bool longLine = false;
    if (!pieces_.Next(begin, end, line, longLine)) {
      return false;
    }
    if (longLine) {
      Report(line, Severity::kError,
             "the line is " + std::to_string(pieces_.LongLineLength()) +
                 " characters long with its line feed; the loader reads " + std::to_string(kLinePieceChars) +
                 " at a time and takes the rest as lines of their own");
    }
    if (std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)) != nullptr) {
      Report(line, Severity::kError, "the line holds a NUL byte; the loader reads nothing after it");
    }
    return true;
  }

  // A line of the file that holds no field: nothing, or spaces, before its
  // line end; never the rest of a line too long for one piece.
  bool IsEmptyLine(const char* begin, const char* end) const {
    return !pieces_.Continues() && Fields(begin, end).empty();
  }

  static LineFields Fields(const char* begin, const char* end) {
    LineFields fields;
    FieldCursor cursor(begin, end);
    Field field{nullptr, nullptr};
    while (cursor.Next(field.begin, field.end)) {
      // The line end after trailing spaces comes out as a field of its own
      // that holds no text; it reads as 0 like any missing field. A lone
      // carriage return with more fields after it is a field like others.
      if (IsLineEndOnly(field.begin, end)) {
        break;
      }
      fields.Add(field);
    }
    return fields;
  }

  // Reports a field whose value the loader reads otherwise than written;
  // true when it reads as written.
  bool JudgeDecimal(std::size_t line, const Field& field, const char* what, Severity wrongValue) {
    return Judge(line, field, what, JudgeDecimalField(field.begin, field.end), wrongValue);
  }
  bool JudgeInteger(std::size_t line, const Field& field, const char* what, Severity wrongValue) {
    return Judge(line, field, what, JudgeIntegerField(field.begin, field.end), wrongValue);
  }
  // Trailing text leaves the number itself readable, so it is a warning whatever `wrongValue`
  // says, and the result is still true. Any other verdict but a plain number takes the caller's
  // severity and gives false.
  bool Judge(std::size_t line, const Field& field, const char* what, FieldVerdict verdict, Severity wrongValue) {
    if (verdict == FieldVerdict::kNumber) {
      return true;
    }
    const Severity severity = verdict == FieldVerdict::kTrailingText ? Severity::kWarning : wrongValue;
    std::string message =
        std::string(what) + " '" + ShowField(field.begin, field.end) + "' " + DescribeVerdict(verdict);
    if (StartsWithByteOrderMark(field.begin, field.end)) {
      message +=
          " (it starts with a UTF-8 byte-order mark, the invisible bytes EF BB BF, which the loader skips "
          "only at the very start of the file)";
    }
    Report(line, severity, std::move(message));
    return verdict == FieldVerdict::kTrailingText;
  }

  // `used` must be 2, 3 or 6: the message has words for these alone, and any other value would be
  // written as "sixth".
  void ReportExtraFields(std::size_t line, std::size_t count, std::size_t used, const char* kind) {
    if (count > used) {
      Report(line, Severity::kWarning,
             "the " + std::string(kind) + " has " + std::to_string(count) +
                 " fields; the loader ignores those after the " +
                 (used == 2   ? "second"
                  : used == 3 ? "third"
                              : "sixth"));
    }
  }

  void ReadSetHeader(const char* begin, const char* end, std::size_t line) {
    const LineFields fields = Fields(begin, end);
    if (IsEmptyLine(begin, end)) {
      Report(line, Severity::kError,
             "an empty line where the set header belongs: the loader reads a polyline count of 0 and none of the "
             "polylines after it");
    } else if (fields.size() == 1) {
      Report(line, Severity::kWarning,
             "the set header holds the polyline count alone, as linesetconv writes it: the loader takes one chunk "
             "and a redraw threshold of 0, so the map rebuilds its lines at every movement; add a chunk count and a "
             "threshold after it (for example \"" +
                 ShowField(fields[0].begin, fields[0].end) + " 1 30\")");
    } else if (fields.size() < 3) {
      Report(line, Severity::kError,
             "the set header has " + std::to_string(fields.size()) +
                 " field(s); it needs three: polyline count, chunk count, redraw threshold");
    }
    ReportExtraFields(line, fields.size(), 3, "set header");
    static const char* const kNames[] = {"polyline count", "chunk count", "redraw threshold"};
    std::int64_t values[3] = {0, 0, 0};
    for (std::size_t f = 0; f < 3 && f < fields.size(); ++f) {
      JudgeInteger(line, fields[f], kNames[f], Severity::kError);
      values[f] = ReadIntegerField(fields[f].begin, fields[f].end);
    }
    LineSetFigures& figures = check_.figures;
    const std::int64_t polylines = values[0];
    if (polylines < 0) {
      Report(line, Severity::kError,
             "polyline count " + std::to_string(polylines) + " is negative; the loader reads no polylines");
    } else if (polylines > INT64_C(0xFFFFFFFF)) {
      Report(line, Severity::kError, "polyline count " + std::to_string(polylines) + " does not fit 32 bits");
    }
    announcedPolylines_ = ClampToCount(polylines);
    const std::size_t linesLeft = pieces_.PiecesLeft();
    figures.segmentCount = KeptWhenTextEnds(announcedPolylines_, linesLeft);

    const std::int64_t chunks = values[1];
    if (chunks <= 0 && fields.size() >= 2) {
      Report(line, Severity::kError,
             "chunk count " + std::to_string(chunks) + ": a rebuild needs at least one chunk (the loader takes 1)");
    } else if (chunks > INT64_C(0xFFFFFFFF)) {
      Report(line, Severity::kError, "chunk count " + std::to_string(chunks) + " does not fit 32 bits");
    } else if (chunks > 1 && static_cast<std::uint64_t>(chunks) > linesLeft + kTruncationAllowance) {
      Report(line, Severity::kError,
             "chunk count " + std::to_string(chunks) + " is more than any polyline count a file of " +
                 std::to_string(fileBytes_) + " bytes can back (the loader keeps at most " +
                 std::to_string(linesLeft + kTruncationAllowance) + " records from its " + std::to_string(linesLeft) +
                 " lines): every chunk but the last is empty, and a rebuild takes " + std::to_string(chunks) +
                 " frames");
    } else if (chunks > 1 && chunks > polylines) {
      Report(line, Severity::kWarning,
             "chunk count " + std::to_string(chunks) + " is more than the " + std::to_string(polylines) +
                 " polylines: every chunk but the last is empty, and the last rebuild step scans them all");
    }
    const std::uint32_t loaderChunks = ClampToCount(chunks);
    figures.chunkCount = loaderChunks == 0 ? 1 : loaderChunks;
    figures.chunkSize = figures.segmentCount / figures.chunkCount;

    if (values[2] < INT32_MIN || values[2] > INT32_MAX) {
      Report(line, Severity::kError, "redraw threshold " + std::to_string(values[2]) + " does not fit 32 bits");
    }
    figures.redrawThreshold = ClampToInt32(values[2]);
  }

  // True for a line without fields, so callers test the count first. A number with trailing text
  // does not pass.
  static bool AllNumbers(const LineFields& fields) {
    for (const Field& field : fields) {
      if (JudgeDecimalField(field.begin, field.end) != FieldVerdict::kNumber) {
        return false;
      }
    }
    return true;
  }

  // One polyline header and its point lines; false when the file ended
  // among the point lines.
  bool ReadPolyline(const char* begin, const char* end, std::size_t headerLine) {
    const LineFields fields = Fields(begin, end);
    const std::size_t number = check_.polylines.size() + 1;
    const bool emptyLine = IsEmptyLine(begin, end);
    if (emptyLine) {
      Report(headerLine, Severity::kError,
             "an empty line where the header of polyline " + std::to_string(number) +
                 " belongs: the loader reads it as a polyline of no points and takes the next line for the next "
                 "header");
    } else if (fields.size() < 6) {
      std::string message = "the polyline header has " + std::to_string(fields.size()) +
                            " field(s); it needs six: id, minX, minY, maxX, maxY, point count";
      if (fields.size() == 2 && AllNumbers(fields) && lastHeaderLine_ != 0) {
        message += "; it looks like a point line, so the polyline header at line " + std::to_string(lastHeaderLine_) +
                   " may announce too few points";
      }
      Report(headerLine, Severity::kError, message);
    }
    ReportExtraFields(headerLine, fields.size(), 6, "polyline header");
    static const char* const kBoxNames[] = {"minX", "minY", "maxX", "maxY"};
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (!fields.empty()) {
      JudgeInteger(headerLine, fields[0], "polyline id", Severity::kWarning);
    }
    for (std::size_t f = 1; f < 5 && f < fields.size(); ++f) {
      JudgeDecimal(headerLine, fields[f], kBoxNames[f - 1], Severity::kError);
      box[f - 1] = ReadDecimalField(fields[f].begin, fields[f].end);
    }
    std::int64_t announced = 0;
    if (fields.size() >= 6) {
      JudgeInteger(headerLine, fields[5], "point count", Severity::kError);
      announced = ReadIntegerField(fields[5].begin, fields[5].end);
    }
    if (announced < 0) {
      Report(headerLine, Severity::kError,
             "point count " + std::to_string(announced) + " is negative; the loader reads no points");
    } else if (announced > INT64_C(0xFFFFFFFF)) {
      Report(headerLine, Severity::kError, "point count " + std::to_string(announced) + " does not fit 32 bits");
    }
    const std::uint32_t pointCount = ClampToCount(announced);
    const std::uint32_t keptPoints = KeptWhenTextEnds(pointCount, pieces_.PiecesLeft());
    check_.polylines.push_back(PolylineRecord{box[0], box[1], box[2], box[3], keptPoints});
    lastHeaderLine_ = headerLine;

    const bool reachable = AViewCanReach(box[0], box[2]);
    Extent points;
    for (std::uint32_t p = 0; p < pointCount; ++p) {
      const char* pointBegin = nullptr;
      const char* pointEnd = nullptr;
      std::size_t line = 0;
      if (!NextLine(pointBegin, pointEnd, line)) {
        std::string message =
            "polyline " + std::to_string(number) + " announces " + std::to_string(pointCount) +
            " points; the file ends after " + std::to_string(p) + " of them (the loader makes the " +
            (keptPoints < pointCount ? "next " + std::to_string(keptPoints - p) : std::string("rest")) +
            " (0, 0), which the map takes for gaps)";
        Report(headerLine, Severity::kError, message);
        return false;
      }
      ReadPoint(pointBegin, pointEnd, line, headerLine, pointCount, p, reachable, points);
    }
    if (pointCount < 2 && !emptyLine) {
      Report(headerLine, Severity::kWarning,
             "polyline " + std::to_string(number) + " has " + std::to_string(pointCount) +
                 (pointCount == 1 ? " point" : " points") + ", no edge: it draws nothing");
    }
    if (points.any) {
      CheckBox(headerLine, box, points);
      CheckSpan(headerLine, number, pointCount, points);
    }
    return true;
  }

  struct Extent {
    bool any = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double lastX = 0.0;
    // Edges spanning more than half the globe in longitude, and the first.
    std::size_t longEdges = 0;
    std::size_t firstLongEdgeLine = 0;  // the line of its end point
    double firstLongEdge = 0.0;         // its span, degrees

    void Add(double x, double y, std::size_t line) {
      if (any && std::fabs(x - lastX) > kHalfGlobe) {
        if (longEdges == 0) {
          firstLongEdgeLine = line;
          firstLongEdge = std::fabs(x - lastX);
        }
        ++longEdges;
      }
      if (!any) {
        minX = maxX = x;
        minY = maxY = y;
        any = true;
      } else {
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
      }
      lastX = x;
    }
  };

  // `reachable`: the polyline's box meets a view (AViewCanReach), so its
  // longitudes may lie past +-180.
  void ReadPoint(const char* begin, const char* end, std::size_t line, std::size_t headerLine, std::uint32_t pointCount,
                 std::uint32_t pointIndex, bool reachable, Extent& points) {
    const LineFields fields = Fields(begin, end);
    ++check_.figures.points;
    if (IsEmptyLine(begin, end)) {
      Report(line, Severity::kError,
             "an empty line where point " + std::to_string(pointIndex + 1) + " of polyline " +
                 std::to_string(check_.polylines.size()) +
                 " belongs: the loader reads it as (0, 0), which the map takes for a gap");
      return;
    }
    if (fields.size() == 6 && AllNumbers(fields) &&
        JudgeIntegerField(fields[0].begin, fields[0].end) == FieldVerdict::kNumber) {
      Report(line, Severity::kError,
             "a point line with six fields, like a polyline header: the polyline header at line " +
                 std::to_string(headerLine) + " may announce too many points (" + std::to_string(pointCount) + ")");
      return;
    }
    if (fields.size() < 2) {
      Report(line, Severity::kError,
             "the point line has " + std::to_string(fields.size()) +
                 " field(s); it needs two: longitude, latitude (the loader reads a missing one as 0)");
    }
    ReportExtraFields(line, fields.size(), 2, "point line");
    bool asWritten = fields.size() >= 2;
    if (fields.size() >= 1) {
      asWritten = JudgeDecimal(line, fields[0], "longitude", Severity::kError) && asWritten;
    }
    if (fields.size() >= 2) {
      asWritten = JudgeDecimal(line, fields[1], "latitude", Severity::kError) && asWritten;
    }
    double x = 0.0;
    double y = 0.0;
    ReadTwoDecimals(begin, end, x, y);
    if (!reachable && (x < -kLongitudeLimit || x > kLongitudeLimit)) {
      Report(line, Severity::kError, "longitude " + Show(x) + " is outside -180..180, where the map never looks");
    }
    if (y < -kLatitudeLimit || y > kLatitudeLimit) {
      Report(line, Severity::kError, "latitude " + Show(y) + " is outside -90..90");
    }
    if (x == 0.0 && y == 0.0 && asWritten) {
      Report(line, Severity::kWarning,
             "point at exactly (0, 0): the map takes it for a gap and draws no edge that ends there");
    }
    points.Add(x, y, line);
    LineSetFigures& figures = check_.figures;
    if (!figures.hasExtent) {
      figures.minX = figures.maxX = x;
      figures.minY = figures.maxY = y;
      figures.hasExtent = true;
    } else {
      figures.minX = x < figures.minX ? x : figures.minX;
      figures.maxX = x > figures.maxX ? x : figures.maxX;
      figures.minY = y < figures.minY ? y : figures.minY;
      figures.maxY = y > figures.maxY ? y : figures.maxY;
    }
  }

  void CheckBox(std::size_t headerLine, const double (&box)[4], const Extent& points) {
    // The comparisons are exact, with no tolerance. For points spanning 11..20 in longitude, a box
    // of 10..20 is a warning, as it only costs work, while a box of 11..19 is an error, as it can
    // hide the polyline. Once the box is known to contain the points, any difference means that it
    // is larger.
    const bool contains =
        box[0] <= points.minX && box[1] <= points.minY && box[2] >= points.maxX && box[3] >= points.maxY;
    const std::string boxText = ShowBox(box[0], box[1], box[2], box[3]);
    const std::string extentText = ShowBox(points.minX, points.minY, points.maxX, points.maxY);
    if (!contains) {
      Report(headerLine, Severity::kError,
             "the box (" + boxText + ") does not contain its points (" + extentText +
                 "): the map leaves the polyline out of views that meet only the points outside it");
    } else if (box[0] != points.minX || box[1] != points.minY || box[2] != points.maxX || box[3] != points.maxY) {
      Report(headerLine, Severity::kWarning,
             "the box (" + boxText + ") is larger than its points' extent (" + extentText +
                 "): rebuilds clip the polyline in views where it has nothing to draw");
    }
  }

  // An edge of more than half the globe in longitude is drawn the long way
  // round: a line across every map it meets, and the coast it should have
  // drawn beyond 180 is not there.
  void CheckSpan(std::size_t headerLine, std::size_t number, std::uint32_t pointCount, const Extent& points) {
    const double span = points.maxX - points.minX;
    if (points.longEdges > 0) {
      Report(headerLine, Severity::kError,
             "polyline " + std::to_string(number) + " crosses 180 degrees of longitude the long way round: the edge " +
                 "to line " + std::to_string(points.firstLongEdgeLine) + " spans " + Show(points.firstLongEdge) +
                 " degrees" +
                 (points.longEdges > 1 ? " (" + std::to_string(points.longEdges) + " such edges)" : std::string()) +
                 ", so the map draws a line across the map from it, never a coast, and leaves out what lies beyond "
                 "180; cut it at 180 into a part on each side (linesetmerge does, and copies the part near 180 "
                 "past it)");
    } else if (span > kHalfGlobe) {
      Report(headerLine, Severity::kWarning,
             "polyline " + std::to_string(number) + " spreads over " + Show(span) +
                 " degrees of longitude: views all along its latitudes meet its box, and each rebuild there clips all "
                 "its " +
                 std::to_string(pointCount) + " points; cut it into shorter polylines (linesetmerge does)");
    }
  }

  bool startsWithMark_;
  NumberedPieces pieces_;
  std::uint64_t fileBytes_;
  std::uint32_t announcedPolylines_ = 0;
  LineSetCheck check_;
  // Zero until the first polyline header has been read; real lines are numbered from 1.
  std::size_t lastHeaderLine_ = 0;
};

}  // namespace

std::size_t LineSetCheck::Count(Severity severity) const {
  std::size_t count = 0;
  for (const Problem& problem : problems) {
    count += problem.severity == severity ? problem.lines : 0U;
  }
  return count;
}

LineSetCheck CheckLineSet(const char* begin, const char* end) {
  const bool startsWithMark = StartsWithByteOrderMark(begin, end);
  TextPieces pieces(begin + (startsWithMark ? kByteOrderMarkBytes : 0), end);
  return Checker(pieces, startsWithMark, static_cast<std::uint64_t>(end - begin)).Run();
}

bool CheckLineSetFile(const char* path, LineSetCheck& check) {
  // The first pass: how many pieces, and how long each long line is.
  std::size_t count = 0;
  std::vector<std::size_t> longLineLengths;
  std::uint64_t fileBytes = 0;
  {
    FilePieces pieces(path);
    if (!pieces.Start()) {
      return false;
    }
    const char* begin = nullptr;
    const char* end = nullptr;
    bool endsFile = false;
    bool inside = false;
    while (pieces.Next(begin, end, endsFile)) {
      ++count;
      const bool endsLine = end[-1] == '\n' || endsFile;
      if (!inside && !endsLine) {
        longLineLengths.push_back(0);
      }
      if (inside || !endsLine) {
        longLineLengths.back() += static_cast<std::size_t>(end - begin);
      }
      inside = !endsLine;
    }
    if (pieces.Failed()) {
      return false;
    }
    fileBytes = pieces.BytesRead();
  }
  FilePieces pieces(path);
  if (!pieces.Start()) {
    return false;
  }
  StreamedPieces source(pieces, count, std::move(longLineLengths));
  LineSetCheck result = Checker(source, pieces.StartsWithByteOrderMark(), fileBytes).Run();
  if (pieces.Failed()) {
    return false;
  }
  check = std::move(result);
  return true;
}

}  // namespace linesetcheck
