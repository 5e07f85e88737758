#include "line_set_converter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "decimal_text.h"
#include "line_kind.h"
#include "line_pieces.h"
#include "line_rewriter.h"
#include "pending_output.h"

namespace linesetconv {
namespace {

// The first pass reads in blocks of this size; a piece never spans more
// than kPieceMaxBytes, so the part of a block carried over stays small.
constexpr std::size_t kCountBlockBytes = std::size_t{64} << 10;

// Header fields other than the four extremes: two integers of up to 11
// characters, five spaces, the line end.
constexpr std::size_t kHeaderFrameChars = 11 + 11 + 5 + 1;

void ReportFault(const std::string& message) {
  // Standard output first, so a reader of both streams sees them in order.
  std::fflush(stdout);
  std::fprintf(stderr, "linesetconv: %s\n", message.c_str());
}

std::string Where(const std::string& inputName, std::uint32_t lineNumber) {
  return inputName + ":" + std::to_string(lineNumber);
}

bool CountsAsLine(LineKind kind) { return kind == LineKind::group || kind == LineKind::point; }

struct FirstPassCounts {
  std::size_t bytes = 0;
  std::uint32_t lines = 0;
  std::int32_t groups = 0;
};

// Counts what the second pass will store, reading the file in blocks.
bool CountInput(std::FILE* file, FirstPassCounts& counts) {
  std::vector<char> block(kCountBlockBytes);
  std::size_t filled = 0;
  bool atEnd = false;
  while (!atEnd) {
    const std::size_t got = std::fread(block.data() + filled, 1, block.size() - filled, file);
    if (got == 0) {
      if (std::ferror(file) != 0) return false;
      atEnd = true;
    }
    filled += got;
    counts.bytes += got;
    const bool holdsNul = std::memchr(block.data(), '\0', filled) != nullptr;
    std::size_t position = 0;
    while (position < filled) {
      const std::string_view rest(block.data() + position, filled - position);
      const std::size_t length = PieceLength(rest);
      if (!atEnd && !PieceIsComplete(rest, length)) break;
      const std::string_view piece = rest.substr(0, length);
      const LineKind kind = ClassifyLine(holdsNul ? LineText(piece) : piece);
      if (CountsAsLine(kind)) ++counts.lines;
      if (kind == LineKind::group) ++counts.groups;
      position += length;
    }
    std::memmove(block.data(), block.data() + position, filled - position);
    filled -= position;
  }
  return true;
}

bool FitsWithoutMeasuring(const DecimalValue& number, double limit) {
  return !std::isfinite(number.value) || std::fabs(number.value) < limit;
}

char* WriteInteger(char* out, std::int32_t value) { return std::to_chars(out, out + 11, value).ptr; }

// Largest rewritten line that the sinks format before measuring it.
constexpr std::size_t kHeaderMaxChars = 4 * kFixedSixMaxChars + kHeaderFrameChars;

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

std::string TooLongMessage(const std::string& where, std::size_t length) {
  return where + ": the rewritten line would have " + std::to_string(length) + " characters, more than " +
         std::to_string(kRewrittenLineMaxChars) + "; its values are out of range";
}

// A point line this short without an exponent or a hexadecimal mark holds
// numbers below 1e45 (or no finite number), so neither its own line nor a
// header that takes them as extremes can outgrow kRewrittenLineMaxChars.
constexpr std::size_t kSurelyShortPointBytes = 45;

bool IsSurelyShortPoint(std::string_view line) {
  if (line.size() > kSurelyShortPointBytes) return false;
  for (const char c : line) {
    if (c == 'e' || c == 'E' || c == 'x' || c == 'X') return false;
  }
  return true;
}

// Convert's consumer of the rewritten lines: measures, writes nothing.
class LineChecker {
 public:
  explicit LineChecker(const std::string& inputName) : inputName_(inputName) {}

  bool Point(const Piece& line, const DecimalValue& x, const DecimalValue& y) {
    if (FitsWithoutMeasuring(x, 1e100) && FitsWithoutMeasuring(y, 1e100)) return true;
    return Fits(line, static_cast<std::size_t>(WritePointLine(scratch_, x, y) - scratch_));
  }

  bool Header(const Piece& line, std::int32_t number, const Bounds& box, std::int32_t count) {
    if (FitsWithoutMeasuring(box.xmin, 1e45) && FitsWithoutMeasuring(box.ymin, 1e45) &&
        FitsWithoutMeasuring(box.xmax, 1e45) && FitsWithoutMeasuring(box.ymax, 1e45)) {
      return true;
    }
    return Fits(line, static_cast<std::size_t>(WriteHeaderLine(scratch_, number, box, count) - scratch_));
  }

  // Reported by Convert's first walk already.
  void PointWithoutSeparator(const Piece&) {}

 private:
  bool Fits(const Piece& line, std::size_t length) {
    if (length <= kRewrittenLineMaxChars) return true;
    ReportFault(TooLongMessage(Where(inputName_, line.lineNumber), length));
    return false;
  }

  const std::string& inputName_;
  char scratch_[kHeaderMaxChars];
};

// WriteOutput's consumer: formats straight into the output's buffer.
class LineWriter {
 public:
  explicit LineWriter(PendingOutput& output) : output_(output) {}

  bool Point(const Piece& line, const DecimalValue& x, const DecimalValue& y) {
    char* start = output_.Reserve(kHeaderMaxChars);
    if (start == nullptr) return false;
    return Keep(line, start, WritePointLine(start, x, y));
  }

  bool Header(const Piece& line, std::int32_t number, const Bounds& box, std::int32_t count) {
    char* start = output_.Reserve(kHeaderMaxChars);
    if (start == nullptr) return false;
    return Keep(line, start, WriteHeaderLine(start, number, box, count));
  }

  void PointWithoutSeparator(const Piece&) {}

  // Set when a line was refused for its length rather than for a write.
  std::uint32_t tooLongLine = 0;
  std::size_t tooLongLength = 0;

 private:
  bool Keep(const Piece& line, const char* start, const char* end) {
    const auto length = static_cast<std::size_t>(end - start);
    // Convert has refused such lines already; this keeps the output valid
    // should WriteOutput ever run without it.
    if (length > kRewrittenLineMaxChars) {
      tooLongLine = line.lineNumber;
      tooLongLength = length;
      return false;
    }
    output_.Advance(end);
    return true;
  }

  PendingOutput& output_;
};

static_assert(kHeaderMaxChars <= PendingOutput::kReserveMaxBytes);

}  // namespace

LineSetConverter::~LineSetConverter() {
  if (lineStore_ != nullptr) {
    std::printf("Free Memory ...\n");
    ReleaseStore();
  }
}

void LineSetConverter::ReleaseStore() {
  delete[] lineStore_;
  lineStore_ = nullptr;
  storeBytes_ = 0;
}

bool LineSetConverter::ReadInput(const char* name) {
  ReleaseStore();
  lineCount_ = 0;
  groupCount_ = 0;
  storedGroupCount_ = 0;

  std::printf("%s\n\n", name);
  const std::size_t nameLength = std::strlen(name);
  if (nameLength > kInputNameMaxChars) {
    ReportFault("the input name has " + std::to_string(nameLength) + " characters; at most " +
                std::to_string(kInputNameMaxChars) + " leave room for the \".txt\" of the output name");
    return false;
  }
  inputName_.assign(name, nameLength);

  // Bytes as they stand, on every platform: a CRLF input reads the same
  // under Windows as here, so pieces of long lines are cut alike.
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    ReportFault("cannot open the input file " + inputName_ + ": " + std::strerror(errno));
    return false;
  }
  struct FileCloser {
    std::FILE* file;
    ~FileCloser() { std::fclose(file); }
  } closer{file};

  FirstPassCounts counts;
  if (!CountInput(file, counts)) {
    ReportFault("cannot read the input file " + inputName_ + ": " + std::strerror(errno));
    return false;
  }
  lineCount_ = counts.lines;
  groupCount_ = counts.groups;
  std::printf("\nData num_ : %d %d\n\n", static_cast<int>(lineCount_), static_cast<int>(groupCount_));
  if (lineCount_ == 0) return true;

  lineStore_ = new (std::nothrow) char[counts.bytes];
  if (lineStore_ == nullptr) {
    ReportFault("not enough memory to hold the " + std::to_string(counts.bytes) + " bytes of " + inputName_);
    return false;
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    ReportFault("cannot read the input file " + inputName_ + " a second time: " + std::strerror(errno));
    return false;
  }
  std::size_t stored = 0;
  while (stored < counts.bytes) {
    const std::size_t got = std::fread(lineStore_ + stored, 1, counts.bytes - stored, file);
    if (got == 0) break;
    stored += got;
  }
  if (std::ferror(file) != 0) {
    ReportFault("cannot read the input file " + inputName_ + ": " + std::strerror(errno));
    return false;
  }
  // The file changed between the passes when the second meets more than
  // the first counted; what does not fit the count is not stored.
  bool moreThanCounted = std::fgetc(file) != EOF;
  PieceCursor cursor(std::string_view(lineStore_, stored));
  Piece piece{};
  std::uint32_t linesStored = 0;
  std::size_t end = 0;
  while (cursor.Next(piece)) {
    const LineKind kind = ClassifyLine(piece.text);
    if (CountsAsLine(kind)) {
      if (linesStored == lineCount_) {
        moreThanCounted = true;
        break;
      }
      ++linesStored;
      if (kind == LineKind::group) ++storedGroupCount_;
    }
    end = cursor.Position();
  }
  storeBytes_ = end;
  if (moreThanCounted) std::printf("Problem");
  return true;
}

bool LineSetConverter::Convert() {
  if (lineStore_ == nullptr) return true;
  const std::string_view store(lineStore_, storeBytes_);
  // The first walk reports the point lines without a second number and
  // finds out whether any line holds numbers large enough to be measured;
  // most inputs hold none, and then nothing needs to be read as a number.
  PieceCursor cursor(store);
  Piece line{};
  bool needsMeasuring = false;
  while (cursor.Next(line)) {
    const LineKind kind = ClassifyLine(line.text);
    if (kind == LineKind::pointWithoutSeparator) {
      ReportFault(Where(inputName_, line.lineNumber) +
                  ": point line without ';' has no second number; left out of the output");
    } else if (kind == LineKind::point && !IsSurelyShortPoint(line.text)) {
      needsMeasuring = true;
    }
  }
  if (!needsMeasuring) return true;
  std::vector<ParsedPoint> cache;
  cache.reserve(kPointCacheCapacity);
  LineChecker checker(inputName_);
  return RewriteStoredLines(store, groupCount_ - storedGroupCount_, cache, checker);
}

bool LineSetConverter::WriteOutput() {
  outputName_ = inputName_ + ".txt";
  PendingOutput output(outputName_);
  if (!output.Open()) {
    ReportFault("cannot create the output file " + output.TemporaryName() + ": " + output.Reason());
    return false;
  }
  char* start = output.Reserve(16);
  if (start == nullptr) {
    ReportFault("cannot write the output file " + output.TemporaryName() + ": " + output.Reason());
    return false;
  }
  char* end = WriteInteger(start, groupCount_);
  *end++ = '\n';
  output.Advance(end);

  if (lineStore_ != nullptr) {
    std::vector<ParsedPoint> cache;
    cache.reserve(kPointCacheCapacity);
    LineWriter writer(output);
    if (!RewriteStoredLines(std::string_view(lineStore_, storeBytes_), groupCount_ - storedGroupCount_, cache,
                            writer)) {
      if (writer.tooLongLine != 0) {
        ReportFault(TooLongMessage(Where(inputName_, writer.tooLongLine), writer.tooLongLength));
      } else {
        ReportFault("cannot write the output file " + output.TemporaryName() + ": " + output.Reason());
      }
      return false;
    }
  }
  if (!output.Commit()) {
    ReportFault("cannot write the output file " + outputName_ + ": " + output.Reason());
    return false;
  }
  return true;
}

}  // namespace linesetconv
