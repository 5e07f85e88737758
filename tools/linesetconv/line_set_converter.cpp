#include "line_set_converter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "decimal_text.h"
#include "input_blocks.h"
#include "line_kind.h"
#include "line_pieces.h"
#include "plain_point.h"

namespace linesetconv {
namespace {

void ReportFault(const std::string& message) {
  // Standard output first, so a reader of both streams sees them in order.
  std::fflush(stdout);
  std::fprintf(stderr, "linesetconv: %s\n", message.c_str());
}

void ReportLine(const std::string& inputName, std::uint32_t lineNumber, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s:%u: %s\n", inputName.c_str(), static_cast<unsigned>(lineNumber), message.c_str());
}

// "1 line", "2 lines".
std::string Counted(std::uint64_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

constexpr char kFormat[] =
    "The input holds one point per line as longitude;latitude (e.g. -5.2;50.1), in polylines that each start "
    "with a group line: '#' followed by a space.";

// The characters a number in the short form starts with.
constexpr auto kStartsPointLine = [] {
  struct Table {
    bool entries[256] = {};
  } table;
  for (char c = '0'; c <= '9'; ++c) {
    table.entries[static_cast<unsigned char>(c)] = true;
  }
  table.entries[static_cast<unsigned char>('-')] = true;
  table.entries[static_cast<unsigned char>('+')] = true;
  table.entries[static_cast<unsigned char>('.')] = true;
  return table;
}();

bool StartsPointLine(char c) { return kStartsPointLine.entries[static_cast<unsigned char>(c)]; }

// The end of the piece that starts at `p`; `limit` is at most
// kPieceMaxBytes beyond `p`.
const char* PieceEnd(const char* p, const char* limit) {
  const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(limit - p));
  return lineFeed == nullptr ? limit : static_cast<const char*>(lineFeed) + 1;
}

const char* PieceLimit(const char* p, const char* end) {
  return static_cast<std::size_t>(end - p) < kPieceMaxBytes ? end : p + kPieceMaxBytes;
}

const char kByteOrderMark[] = "\xEF\xBB\xBF";

void SkipByteOrderMark(InputBlocks& blocks) {
  if (blocks.End() - blocks.Position() >= 3 && std::memcmp(blocks.Position(), kByteOrderMark, 3) == 0) {
    blocks.Consume(blocks.Position() + 3);
  }
}

bool LooksLikeUtf16(InputBlocks& blocks) {
  const auto size = static_cast<std::size_t>(blocks.End() - blocks.Position());
  const char* text = blocks.Position();
  if (size >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
    return true;
  }
  // UTF-16 text holds a NUL byte beside each ASCII character, so its first
  // line holds NUL bytes and others; NUL bytes alone are no text at all.
  const char* firstLineEnd = PieceEnd(text, PieceLimit(text, blocks.End()));
  bool nul = false;
  bool other = false;
  for (const char* c = text; c < firstLineEnd; ++c) {
    nul = nul || *c == '\0';
    other = other || (*c != '\0' && *c != '\r' && *c != '\n');
  }
  return nul && other;
}

// A piece start at or after `safeEnd`, or before it but after `from`,
// such that [from, it) holds whole pieces: the last line start within a
// piece's length before `safeEnd`, or, in a long line, the end of the
// pieces walked from `from`. `from` is a piece start before `safeEnd`.
const char* WholePiecesEnd(const char* from, const char* safeEnd, const char* end) {
  const char* const reach =
      safeEnd - from > static_cast<std::ptrdiff_t>(kPieceMaxBytes) ? safeEnd - kPieceMaxBytes : from;
  for (const char* q = safeEnd; q > reach; --q) {
    if (q[-1] == '\n') {
      return q;
    }
  }
  const char* q = from;
  while (q < safeEnd) {
    q = PieceEnd(q, PieceLimit(q, end));
  }
  return q;
}

// The group lines among the whole pieces of [from, to), found from their
// '#' alone: the piece holding a '#' starts at the line start before it
// when that lies within a piece's length, and is walked to otherwise.
std::uint64_t CountGroupLines(const char* from, const char* to, const char* end) {
  std::uint64_t groups = 0;
  const char* walked = from;  // a piece start
  while (walked < to) {
    const void* found = std::memchr(walked, '#', static_cast<std::size_t>(to - walked));
    if (found == nullptr) {
      break;
    }
    const char* const hash = static_cast<const char*>(found);
    const char* const reach =
        hash - walked > static_cast<std::ptrdiff_t>(kPieceMaxBytes) - 1 ? hash - (kPieceMaxBytes - 1) : walked;
    const char* start = hash;
    while (start > reach && start[-1] != '\n') {
      --start;
    }
    if (start != walked && start[-1] != '\n') {
      // A line longer than a piece: walk its pieces.
      start = walked;
      for (const char* next = PieceEnd(start, PieceLimit(start, end)); next <= hash;
           next = PieceEnd(start, PieceLimit(start, end))) {
        start = next;
      }
    }
    const char* const pieceEnd = PieceEnd(start, PieceLimit(start, end));
    bool onlySpacesBefore = true;
    for (const char* c = start; c < hash; ++c) {
      onlySpacesBefore = onlySpacesBefore && *c == ' ';
    }
    if (onlySpacesBefore &&
        ClassifyLine(std::string_view(start, static_cast<std::size_t>(pieceEnd - start))) == LineKind::group) {
      ++groups;
    }
    walked = pieceEnd;
  }
  return groups;
}

char* WriteInteger(char* out, std::int32_t value) { return std::to_chars(out, out + 11, value).ptr; }

// Largest header: the frame and four extremes of kValueMaxChars at most.
constexpr std::size_t kHeaderMaxChars = kHeaderFrameMaxChars + 4 * kValueMaxChars;
static_assert(kHeaderMaxChars <= kRewrittenLineMaxChars);
static_assert(kHeaderMaxChars <= pending_output::PendingOutput::kReserveMaxBytes);
// Largest point line: two values and two separators.
constexpr std::size_t kPointLineMaxChars = 2 * kValueMaxChars + 2;

char* WritePointLine(char* out, const DecimalValue& x, const DecimalValue& y) {
  out = WriteFixedSix(out, x);
  *out++ = ' ';
  out = WriteFixedSix(out, y);
  *out++ = '\n';
  return out;
}

char* WriteHeaderLine(char* out, std::int32_t number, const Bounds& box, std::int32_t count) {
  out = WriteInteger(out, number);
  for (const DecimalValue* extreme : {&box.xmin, &box.ymin, &box.xmax, &box.ymax}) {
    *out++ = ' ';
    out = WriteFixedSix(out, *extreme);
  }
  *out++ = ' ';
  out = WriteInteger(out, count);
  *out++ = '\n';
  return out;
}

std::string FixedText(const DecimalValue& number) {
  char text[kFixedSixMaxChars];
  return std::string(text, WriteFixedSix(text, number));
}

// The rewritten point lines of the group being read; grows as needed.
class GroupText {
 public:
  GroupText() = default;
  GroupText(const GroupText&) = delete;
  GroupText& operator=(const GroupText&) = delete;
  ~GroupText() { std::free(data_); }

  // Room for `bytes` more; false when there is no memory for it.
  bool Reserve(std::size_t bytes) {
    if (capacity_ - size_ >= bytes) {
      return true;
    }
    std::size_t capacity = capacity_ < (std::size_t{1} << 16) ? (std::size_t{1} << 16) : capacity_;
    while (capacity - size_ < bytes) {
      if (capacity > std::numeric_limits<std::size_t>::max() / 2) {
        return false;
      }
      capacity *= 2;
    }
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) {
      return false;
    }
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
  }
  char* End() { return data_ + size_; }
  const char* RoomEnd() const { return data_ + capacity_; }
  // Drops the bytes from `size` on.
  void Resize(std::size_t size) { size_ = size; }
  void Advance(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace

// The state of the conversion pass.
struct LineSetConverter::Pass {
  Pass(const std::string& name, pending_output::PendingOutput& out) : inputName(name), output(out) {}

  const std::string& inputName;
  pending_output::PendingOutput& output;
  std::uint32_t lineNumber = 1;
  std::uint32_t linesMet = 0;   // lines that are not blank, while they can be counted
  std::uint32_t keptLines = 0;  // group lines and points written
  std::uint32_t leftOut = 0;
  std::int32_t groupLines = 0;
  bool failed = false;
  // Group lines whose headers wait for the points after the last of them.
  std::int32_t nextNumber = 0;
  std::int32_t waitingHeaders = 0;
  std::uint32_t groupLineNumber = 0;  // the last group line's
  GroupBounds bounds;
  GroupText points;

  // The rare paths are kept out of the loop's way.
  [[gnu::cold]] void Fail(const std::string& message) {
    ReportFault(message);
    failed = true;
  }

  // A line longer than a piece, while its pieces are read: their faults
  // are reported once, when the line ends.
  struct LongLine {
    bool active = false;
    std::uint64_t bytes = 0;
    std::uint32_t pieces = 0;
    std::uint32_t piecesLeftOut = 0;
    std::string firstFault;
  };
  LongLine longLine;
  std::uint32_t nulPieces = 0;

  [[gnu::cold]] void LeaveOut(const std::string& message) {
    Met();
    if (longLine.active) {
      if (longLine.piecesLeftOut++ == 0) {
        longLine.firstFault = message;
      }
      return;
    }
    ReportLine(inputName, lineNumber, message);
    ++leftOut;
  }

  // Leaves out a later bad piece of a long line whose first fault is
  // known, without making a message that would not be shown; false when
  // the piece's fault is to be passed to LeaveOut.
  bool LeftOutAsAnotherPiece() {
    if (!longLine.active || longLine.piecesLeftOut == 0) {
      return false;
    }
    Met();
    ++longLine.piecesLeftOut;
    return true;
  }

  [[gnu::cold]] void LeaveOutNul() {
    ++nulPieces;
    if (!LeftOutAsAnotherPiece()) {
      LeaveOut("the line holds a NUL byte, which is not text" + std::string(kLeftOutSuffix));
    }
  }

  [[gnu::cold]] void LongLinePiece(std::string_view piece) {
    longLine.active = true;
    longLine.bytes += piece.size() - (piece.back() == '\n' ? 1 : 0);
    ++longLine.pieces;
  }

  [[gnu::cold]] void EndLongLine() {
    if (longLine.piecesLeftOut > 0) {
      std::string first = longLine.firstFault;
      if (first.size() >= kLeftOutSuffix.size() &&
          first.compare(first.size() - kLeftOutSuffix.size(), kLeftOutSuffix.size(), kLeftOutSuffix) == 0) {
        first.resize(first.size() - kLeftOutSuffix.size());
      }
      ReportLine(inputName, lineNumber,
                 "the line has " + std::to_string(longLine.bytes) + " bytes, more than the " +
                     std::to_string(kPieceMaxBytes) + " a line may hold, and is read in " +
                     Counted(longLine.pieces, "piece") + "; " + std::to_string(longLine.piecesLeftOut) +
                     " of them left out of the output, the first: " + first);
      ++leftOut;
    }
    longLine = LongLine();
  }

  // Counts a line that is not blank; the counts are 32-bit.
  void Met() {
    if (linesMet == static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      TooManyLines();
      return;
    }
    ++linesMet;
  }

  [[gnu::cold]] void TooManyPoints() {
    Fail(inputName + ":" + std::to_string(lineNumber) + ": the polyline has more points than a header can count");
  }

  [[gnu::cold]] void TooManyLines() {
    Fail(inputName + " holds more than " + std::to_string(linesMet) + " lines, more than can be counted");
  }

  [[gnu::cold]] void WarnBeyondTheMap(const DecimalValue& x, const DecimalValue& y) {
    if (x.value < -180.0 || x.value > 180.0) {
      ReportLine(inputName, lineNumber,
                 "warning: longitude " + FixedText(x) + " is beyond -180..180, where the map shows nothing; kept");
    }
    if (y.value < -90.0 || y.value > 90.0) {
      ReportLine(inputName, lineNumber,
                 "warning: latitude " + FixedText(y) + " is beyond -90..90, where the map shows nothing; kept");
    }
  }

  [[gnu::cold]] void OutOfMemory() {
    Fail("not enough memory to hold the polyline of " + inputName + " line " + std::to_string(groupLineNumber) +
         " while converting it (" + std::to_string(bounds.Count()) + " points, " + std::to_string(points.Size()) +
         " bytes so far)");
  }

  // Writes the waiting headers and the points after them.
  void WriteGroups() {
    const Bounds box = bounds.Count() > 0 ? bounds.Box() : Bounds{};
    for (std::int32_t i = 1; i <= waitingHeaders; ++i) {
      char* start = output.Reserve(kHeaderMaxChars);
      if (start == nullptr) {
        Fail("cannot write the output file " + output.TemporaryName() + ": " + output.Reason());
        return;
      }
      output.Advance(WriteHeaderLine(start, nextNumber++, box, i == waitingHeaders ? bounds.Count() : 0));
    }
    if (!output.Write(points.Data(), points.Size())) {
      Fail("cannot write the output file " + output.TemporaryName() + ": " + output.Reason());
      return;
    }
    waitingHeaders = 0;
    bounds = GroupBounds();
    points.Clear();
  }

  void GroupLine() {
    if (bounds.Count() > 0) {
      WriteGroups();
    }
    Met();
    ++waitingHeaders;
    ++groupLines;
    ++keptLines;
    groupLineNumber = lineNumber;
  }

  // False, after reporting why, when the point is not kept. `onTheMap`:
  // both numbers lie within the map's range.
  bool Accepted(bool onTheMap, const DecimalValue& x, const DecimalValue& y) {
    if (waitingHeaders == 0) {
      LeaveOut("point line above the first group line belongs to no polyline; left out of the output");
      return false;
    }
    if (!onTheMap) {
      WarnBeyondTheMap(x, y);
    }
    if (bounds.Count() == std::numeric_limits<std::int32_t>::max()) {
      TooManyPoints();
      return false;
    }
    return true;
  }

  static bool OnTheMap(const DecimalValue& x, const DecimalValue& y) {
    return x.value >= -180.0 && x.value <= 180.0 && y.value >= -90.0 && y.value <= 90.0;
  }
  // As OnTheMap of the numbers in full: the bounds are whole degrees.
  static bool OnTheMap(const PlainDecimal& x, const PlainDecimal& y) {
    return std::fabs(x.millionths) <= 180e6 && std::fabs(y.millionths) <= 90e6;
  }

  template <typename Number>
  void Keep(const Number& x, const Number& y, const char* textEnd) {
    points.Advance(textEnd);
    bounds.Add(x, y);
    Met();
    ++keptLines;
  }

  void Point(const DecimalValue& x, const DecimalValue& y) {
    if (!Accepted(OnTheMap(x, y), x, y)) {
      return;
    }
    if (!points.Reserve(kPointLineMaxChars)) {
      OutOfMemory();
      return;
    }
    Keep(x, y, WritePointLine(points.End(), x, y));
  }

  // The run of plain point lines from `p` on that are kept as they stand:
  // in a polyline, within the counts. Returns the line where the run stops
  // (at `safeEnd` at the latest), which the caller takes the general way
  // unless the pass failed: the group's text may find no memory to grow.
  // A point beyond the map is kept with its warning. Whether the run holds
  // such a point is told by the box, so the run is read without a test a
  // point; when it does, it is read again up to where the first reading
  // stopped, warning of each such point in turn. The first reading stops
  // before the text grows once the box is beyond the map, so memory is
  // asked for and warnings made in the order of the lines; the second
  // writes the same text where the first did, and needs no memory the
  // first did not get. A group whose box is beyond the map already is read
  // the second way at once.
  const char* PlainPoints(const char* p, const char* safeEnd, const char* end) {
    if (waitingHeaders == 0 || longLine.active) {
      return p;
    }
    constexpr auto kMost = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    const std::uint32_t room = std::min(kMost - linesMet, kMost - static_cast<std::uint32_t>(bounds.Count()));
    const std::size_t textStart = points.Size();
    GroupBounds box = bounds;
    std::uint32_t kept = 0;
    bool outOfMemory = false;
    const char* stop = p;
    if (bounds.OnTheMap()) {
      stop = PlainRun<false>(p, safeEnd, end, room, box, kept, outOfMemory);
      if (!box.OnTheMap()) {
        points.Resize(textStart);
        box = bounds;
        const std::uint32_t read = kept;
        kept = 0;
        PlainRun<true>(p, safeEnd, end, read, box, kept, outOfMemory);
      }
    } else {
      stop = PlainRun<true>(p, safeEnd, end, room, box, kept, outOfMemory);
    }
    bounds = box;
    linesMet += kept;
    keptLines += kept;
    lineNumber += kept;
    if (outOfMemory) {
      OutOfMemory();
    }
    return stop;
  }

  // Reads plain point lines from `p` on into the group's text and `box`
  // while `kept`, which counts them, is below `most`, and returns where it
  // stopped. With kWarn, a point beyond the map is warned of; without, the
  // reading stops before the text grows while the box is beyond the map.
  // The state is worked on in locals: the bytes written could alias
  // anything else.
  template <bool kWarn>
  const char* PlainRun(const char* p, const char* safeEnd, const char* end, std::uint32_t most, GroupBounds& runBox,
                       std::uint32_t& counted, bool& outOfMemory) {
    GroupBounds box = runBox;
    std::uint32_t kept = counted;
    char* out = points.End();
    const char* roomEnd = points.RoomEnd();
    while (p < safeEnd && kept < most && StartsPointLine(*p)) {
      if (roomEnd - out < static_cast<std::ptrdiff_t>(kPlainPointWriteBytes)) {
        if (!kWarn && !box.OnTheMap()) {
          break;
        }
        points.Advance(out);
        if (!points.Reserve(kPlainPointWriteBytes)) {
          outOfMemory = true;
          break;
        }
        out = points.End();
        roomEnd = points.RoomEnd();
      }
      PlainDecimal x;
      PlainDecimal y;
      char* textEnd = nullptr;
      // A plain point line is shorter than a piece, so the buffer's end is
      // its limit.
      static_assert(kPlainPointLineMaxBytes <= kPieceMaxBytes);
      const char* const next = ReadPlainPoint(p, end, out, textEnd, x, y);
      if (next == nullptr) {
        break;
      }
      if (kWarn && !OnTheMap(x, y)) {
        WarnBeyondTheMapAt(lineNumber + kept, x, y);
      }
      box.Add(x, y);
      out = textEnd;
      p = next;
      ++kept;
    }
    points.Advance(out);
    runBox = box;
    counted = kept;
    return p;
  }

  [[gnu::cold]] void WarnBeyondTheMapAt(std::uint32_t line, const PlainDecimal& x, const PlainDecimal& y) {
    const std::uint32_t current = lineNumber;
    lineNumber = line;
    WarnBeyondTheMap(ToDecimalValue(x), ToDecimalValue(y));
    lineNumber = current;
  }

  // A point whose text ReadPlainPoint has written at points.End(), up to
  // `textEnd`.
  void PlainPoint(const PlainDecimal& x, const PlainDecimal& y, const char* textEnd) {
    const bool onTheMap = OnTheMap(x, y);
    if (waitingHeaders > 0 && onTheMap && bounds.Count() < std::numeric_limits<std::int32_t>::max()) {
      Keep(x, y, textEnd);
    } else if (Accepted(onTheMap, ToDecimalValue(x), ToDecimalValue(y))) {
      Keep(x, y, textEnd);
    }
  }
};

LineSetConverter::~LineSetConverter() {
  if (input_ != nullptr) {
    std::fclose(input_);
  }
  if (keptLines_ > 0 && report_ == ConverterReport::kPrinted) {
    std::printf("Free Memory ...\n");
  }
}

bool LineSetConverter::ReadInput(const char* name, const char* outputName) {
  if (report_ == ConverterReport::kPrinted) {
    std::printf("%s\n\n", name);
  }
  const std::size_t nameLength = std::strlen(name);
  if (outputName == nullptr && nameLength > kInputNameMaxChars) {
    ReportFault("the input name has " + std::to_string(nameLength) + " characters; at most " +
                std::to_string(kInputNameMaxChars) + " leave room for the \".txt\" of the output name");
    return false;
  }
  inputName_.assign(name, nameLength);
  outputName_ = outputName == nullptr ? inputName_ + ".txt" : std::string(outputName);

  // Bytes as they stand, on every platform: a CRLF input reads the same
  // under Windows as here, so pieces of long lines are cut alike.
  input_ = std::fopen(name, "rb");
  if (input_ == nullptr) {
    ReportFault("cannot open the input file " + inputName_ + ": " + std::strerror(errno));
    return false;
  }
  std::string refusal;
  if (!pending_output::CheckOutputName(outputName_, existingOutput_, refusal)) {
    ReportFault("the output " + outputName_ + " is left as it is: " + refusal);
    return false;
  }
  // The output takes its name only at the end, so it would replace the
  // input it was made from.
  if (existingOutput_.exists && pending_output::IsSameFile(input_, outputName_)) {
    ReportFault("the output " + outputName_ + " is left as it is: it is the input file itself");
    return false;
  }
  return ScanInput();
}

bool LineSetConverter::ScanInput() {
  InputBlocks blocks(input_);
  if (!blocks.Allocate()) {
    ReportFault("not enough memory for the 1 MiB read buffer of " + inputName_);
    return false;
  }
  std::uint64_t groups = 0;
  bool first = true;
  while (true) {
    if (!blocks.Fill()) {
      ReportFault("cannot read the input file " + inputName_ + ": " + std::strerror(errno));
      return false;
    }
    if (first) {
      SkipByteOrderMark(blocks);
      first = false;
    }
    const char* const p = blocks.Position();
    const char* const end = blocks.End();
    if (p == end) {
      break;
    }
    const char* const upTo = blocks.AtFileEnd() ? end : WholePiecesEnd(p, blocks.SafeEnd(), end);
    groups += CountGroupLines(p, upTo, end);
    blocks.Consume(upTo);
  }
  if (groups > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    ReportFault(inputName_ + " holds " + std::to_string(groups) + " group lines; at most " +
                std::to_string(std::numeric_limits<std::int32_t>::max()) + " can be numbered");
    return false;
  }
  bytesScanned_ = blocks.BytesRead();
  groupCount_ = static_cast<std::int32_t>(groups);
  return true;
}

bool LineSetConverter::Convert() {
  if (input_ == nullptr) {
    return false;
  }
  output_ = std::make_unique<pending_output::PendingOutput>(outputName_);
  if (!output_->Open(existingOutput_)) {
    ReportFault("cannot create a temporary file beside the output " + outputName_ + ": " + output_->Reason());
    return false;
  }
  char* start = output_->Reserve(16);
  if (start == nullptr) {
    ReportFault("cannot write the output file " + output_->TemporaryName() + ": " + output_->Reason());
    return false;
  }
  char* countEnd = WriteInteger(start, groupCount_);
  *countEnd++ = '\n';
  output_->Advance(countEnd);

  if (std::fseek(input_, 0, SEEK_SET) != 0) {
    ReportFault("cannot read the input file " + inputName_ + " a second time: " + std::strerror(errno));
    return false;
  }
  InputBlocks blocks(input_);
  if (!blocks.Allocate()) {
    ReportFault("not enough memory for the 1 MiB read buffer of " + inputName_);
    return false;
  }
  blocks.LimitTo(bytesScanned_);
  Pass pass(inputName_, *output_);
  bool first = true;
  bool utf16 = false;
  while (!pass.failed) {
    if (!blocks.Fill()) {
      ReportFault("cannot read the input file " + inputName_ + ": " + std::strerror(errno));
      return false;
    }
    if (first) {
      SkipByteOrderMark(blocks);
      utf16 = LooksLikeUtf16(blocks);
      first = false;
    }
    const char* p = blocks.Position();
    const char* const end = blocks.End();
    if (p == end) {
      break;
    }
    const char* const safeEnd = blocks.SafeEnd();
    while (p < safeEnd && !pass.failed) {
      if (StartsPointLine(*p)) {
        p = pass.PlainPoints(p, safeEnd, end);
        if (p >= safeEnd || pass.failed) {
          break;
        }
      }
      const char* const limit = PieceLimit(p, end);
      if (StartsPointLine(*p) && !pass.longLine.active) {
        PlainDecimal x;
        PlainDecimal y;
        if (!pass.points.Reserve(kPlainPointWriteBytes)) {
          pass.OutOfMemory();
          break;
        }
        char* textEnd = nullptr;
        const char* const plainEnd = ReadPlainPoint(p, limit, pass.points.End(), textEnd, x, y);
        if (plainEnd != nullptr) {
          pass.PlainPoint(x, y, textEnd);
          ++pass.lineNumber;
          p = plainEnd;
          continue;
        }
      }
      const char* const pieceEnd = PieceEnd(p, limit);
      const std::string_view text(p, static_cast<std::size_t>(pieceEnd - p));
      // Only the last piece of the input may end without a line feed and
      // still end its line.
      const bool lineGoesOn = pieceEnd[-1] != '\n' && pieceEnd != end;
      if (lineGoesOn || pass.longLine.active) {
        pass.LongLinePiece(text);
      }
      const LineKind kind = ClassifyLine(text);
      if (kind == LineKind::group) {
        pass.GroupLine();
      } else if (kind == LineKind::holdsNul) {
        pass.LeaveOutNul();
      } else if (kind != LineKind::blank) {
        const PointLine point = ReadPointLine(text);
        if (point.fault == PointFault::none) {
          pass.Point(point.x, point.y);
        } else if (!pass.LeftOutAsAnotherPiece()) {
          pass.LeaveOut(DescribePointFault(point));
        }
      }
      if (pass.longLine.active && !lineGoesOn) {
        pass.EndLongLine();
      }
      if (pieceEnd[-1] == '\n') {
        ++pass.lineNumber;
      }
      p = pieceEnd;
    }
    blocks.Consume(p);
  }
  if (pass.failed) {
    return false;
  }
  if (pass.waitingHeaders > 0) {
    pass.WriteGroups();
    if (pass.failed) {
      return false;
    }
  }
  keptLines_ = pass.keptLines;

  if (pass.groupLines != groupCount_) {
    ReportFault(inputName_ +
                " changed while it was read: " + Counted(static_cast<std::uint64_t>(groupCount_), "group line") +
                " counted, then " + std::to_string(pass.groupLines) + " read; nothing is written");
    return false;
  }
  if (report_ == ConverterReport::kPrinted) {
    std::printf("\nData num_ : %d %d\n\n", static_cast<int>(keptLines_), static_cast<int>(groupCount_));
  }
  const bool grew = blocks.GrewBeyondLimit();
  if (grew && report_ == ConverterReport::kPrinted) {
    std::printf("Problem");
  }
  if (pass.linesMet > 0 && pass.keptLines == static_cast<std::uint32_t>(pass.groupLines)) {
    std::string why;
    if (utf16) {
      why = "it looks like UTF-16 text; save it as ASCII or UTF-8 text";
    } else if (pass.nulPieces == pass.linesMet) {
      why = "every line of it holds NUL bytes, so it is not text (a binary file, or one whose bytes were never "
            "written)";
    } else if (pass.groupLines == 0) {
      why = "it has no group line ('#' followed by a space) to start a polyline";
    } else {
      why = "none of its group lines is followed by a point that could be read";
    }
    ReportFault(inputName_ + " holds no polyline: " + why + ". " + kFormat);
    return false;
  }
  const std::uint32_t leftOut = pass.leftOut + (grew ? 1U : 0U);
  if (leftOut > 0 && strict_) {
    ReportFault(inputName_ + ": " + Counted(leftOut, "line") + " left out; with --strict nothing is written");
    return false;
  }
  if (pass.leftOut > 0) {
    ReportFault(inputName_ + ": " + Counted(pass.leftOut, "line") + " left out of the output");
  }
  return true;
}

bool LineSetConverter::WriteOutput() {
  if (!output_) {
    return false;
  }
  // What the run has reported so far goes out before the output takes its
  // name: a signal after that ends the program at once, with success.
  std::fflush(stdout);
  if (!output_->Commit()) {
    ReportFault("cannot write the output file " + outputName_ + ": " + output_->Reason());
    return false;
  }
  return true;
}

}  // namespace linesetconv
