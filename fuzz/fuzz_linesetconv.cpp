// The converter on arbitrary input bytes, through its library, in a
// temporary folder: read, convert, write must not crash whatever the input,
// and when all three succeed the output must be a valid polyline file: the
// group count on its first line, then header lines ("number xmin ymin xmax
// ymax count") numbered 0 upwards, each followed by exactly its count of
// point lines ("x y"), with the header's box holding its points. No point
// line comes ahead of the first header, every number is finite, and every
// line fits the converter's 255 characters and ends with a line feed. Each
// piece that the quick path of point lines takes must read as the general
// path reads it.
#include <sanitizer/common_interface_defs.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "line_kind.h"
#include "line_pieces.h"
#include "line_set_converter.h"
#include "plain_point.h"
#include "point_line.h"

namespace {

std::string g_directory;
std::string g_input;
std::string g_output;
int g_diagnostics = -1;  // the original standard error
int g_nullDevice = -1;

void RemoveDirectory() {
  std::remove(g_input.c_str());
  std::remove(g_output.c_str());
  rmdir(g_directory.c_str());
}

[[noreturn]] void Fail(const char* what, std::size_t line, std::string_view text) {
  const std::string message = std::string("fuzz_linesetconv: ") + what + " (output line " + std::to_string(line) +
                              ": \"" + std::string(text.substr(0, 80)) + "\")\n";
  if (write(g_diagnostics, message.data(), message.size()) < 0) {
    // Nothing more can be said; the abort below still stops the run.
  }
  std::abort();
}

// Splits at single spaces, as the output is written.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t space = line.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? line.size() : space;
    fields.push_back(line.substr(start, end - start));
    if (space == std::string_view::npos) {
      break;
    }
    start = space + 1;
  }
  return fields;
}

bool IsInteger(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 11) {
    return false;
  }
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) {
    return false;
  }
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') {
    value = -value;
  }
  return true;
}

// A finite number as "%f" writes it: optional '-', digits, '.', six digits.
bool IsFixedSix(std::string_view text, double& value) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point != 7) {
    return false;
  }
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == point) {
    return false;
  }
  for (std::size_t k = i; k < text.size(); ++k) {
    if (k != point && (text[k] < '0' || text[k] > '9')) {
      return false;
    }
  }
  // The fuzzer runs in the "C" locale, so the C library reads the text back.
  value = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}

void CheckOutput(const std::string& text, std::int32_t groupCount) {
  std::vector<std::string_view> lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
      Fail("last line without a line feed", lines.size() + 1, rest);
    }
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (lines.empty()) {
    Fail("empty output", 0, "");
  }
  long long count = 0;
  if (!IsInteger(lines[0], count) || count != groupCount) {
    Fail("first line is not the group count", 1, lines[0]);
  }

  long long nextNumber = 0;
  long long pointsOwed = 0;  // point lines the last header still announces
  bool inGroup = false;
  double box[4] = {};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.size() + 1 > linesetconv::kRewrittenLineMaxChars) {
      Fail("line longer than 255 characters", i + 1, line);
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() == 6) {
      if (pointsOwed != 0) {
        Fail("header before its predecessor's points are all there", i + 1, line);
      }
      long long number = 0;
      long long points = 0;
      if (!IsInteger(fields[0], number) || number != nextNumber) {
        Fail("header number out of order", i + 1, line);
      }
      for (int k = 0; k < 4; ++k) {
        if (!IsFixedSix(fields[1 + static_cast<std::size_t>(k)], box[k])) {
          Fail("header bound is not a number", i + 1, line);
        }
      }
      if (!IsInteger(fields[5], points) || points < 0) {
        Fail("header count is not a count", i + 1, line);
      }
      ++nextNumber;
      pointsOwed = points;
      inGroup = true;
      continue;
    }
    if (fields.size() != 2) {
      Fail("line is neither a header nor a point", i + 1, line);
    }
    double x = 0.0;
    double y = 0.0;
    if (!IsFixedSix(fields[0], x) || !IsFixedSix(fields[1], y)) {
      Fail("point field is not a number", i + 1, line);
    }
    if (!inGroup) {
      Fail("point line ahead of the first header", i + 1, line);
    }
    if (pointsOwed == 0) {
      Fail("more point lines than the header counts", i + 1, line);
    }
    --pointsOwed;
    if (x < box[0] || y < box[1] || x > box[2] || y > box[3]) {
      Fail("point outside its header's box", i + 1, line);
    }
  }
  if (pointsOwed != 0) {
    Fail("the last header announces more points than follow", lines.size(), "");
  }
  if (nextNumber != groupCount) {
    Fail("header count differs from the first line", lines.size(), "");
  }
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Fail("the converter reported success but wrote no output", 0, path);
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

std::string FixedSix(double value) {
  char text[linesetconv::kFixedSixMaxChars];
  return std::string(text, linesetconv::WriteFixedSix(text, value));
}

// The quick path of point lines on one piece, as the converter runs it
// (the text ends with a NUL, with room to read beyond): a piece it takes
// must give what the general path gives.
void CheckQuickPath(std::string_view piece) {
  std::vector<char> buffer(piece.begin(), piece.end());
  buffer.push_back('\0');
  buffer.resize(buffer.size() + linesetconv::kPlainPointOverreadBytes);
  char out[linesetconv::kPlainPointWriteBytes];
  char* textEnd = nullptr;
  linesetconv::DecimalValue x{};
  linesetconv::DecimalValue y{};
  const char* const end =
      linesetconv::ReadPlainPoint(buffer.data(), buffer.data() + piece.size(), out, textEnd, x, y);
  if (end == nullptr) {
    return;
  }
  const linesetconv::PointLine reference = linesetconv::ReadPointLine(piece);
  if (linesetconv::ClassifyLine(piece) != linesetconv::LineKind::point ||
      reference.fault != linesetconv::PointFault::none ||
      std::string_view(out, static_cast<std::size_t>(textEnd - out)) !=
          FixedSix(reference.x.value) + " " + FixedSix(reference.y.value) + "\n" ||
      static_cast<std::size_t>(end - buffer.data()) != piece.size()) {
    Fail("the quick path of point lines differs from the general path", 0, piece);
  }
}

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The converter reports on standard output and, for bad input, on
  // standard error. Standard output goes to the null device for good;
  // standard error only while the converter runs, and sanitizer reports go
  // to a copy of it, so they are never lost.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    return 1;
  }
  g_diagnostics = dup(2);
  g_nullDevice = open("/dev/null", O_WRONLY);
  if (g_diagnostics < 0 || g_nullDevice < 0) {
    return 1;
  }
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(g_diagnostics)));

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_linesetconv.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    return 1;
  }
  g_directory = buffer.data();
  g_input = g_directory + "/points";
  g_output = g_input + ".txt";
  std::atexit(RemoveDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::remove(g_output.c_str());
  std::FILE* file = std::fopen(g_input.c_str(), "wb");
  if (file == nullptr) {
    Fail("cannot write the input file", 0, g_input);
  }
  if (size > 0 && std::fwrite(data, 1, size, file) != size) {
    Fail("short write of the input file", 0, g_input);
  }
  std::fclose(file);

  std::fflush(stderr);
  const int saved = dup(2);
  dup2(g_nullDevice, 2);
  bool converted = false;
  bool readInput = false;
  std::int32_t groups = 0;
  {
    // Strict for inputs whose first byte is odd, so both modes are fuzzed.
    linesetconv::LineSetConverter converter(size > 0 && (data[0] & 1) != 0);
    readInput = converter.ReadInput(g_input.c_str());
    converted = readInput && converter.Convert() && converter.WriteOutput();
    groups = converter.GroupCount();
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);

  // The scan's group count equals the group lines that the conversion
  // meets, counted here piece by piece, whether or not the run succeeded.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  linesetconv::PieceCursor cursor(text);
  linesetconv::Piece piece{};
  std::int32_t groupLines = 0;
  while (cursor.Next(piece)) {
    if (linesetconv::ClassifyLine(piece.text) == linesetconv::LineKind::group) {
      ++groupLines;
    }
    CheckQuickPath(piece.text);
  }
  if (readInput && groups != groupLines) {
    Fail("the scan counted another number of group lines than the input holds", 0, "");
  }
  if (converted) {
    CheckOutput(ReadWhole(g_output), groups);
  }
  return 0;
}
