// The converter: turns a list of points, split into groups by "#" lines,
// into polyline records, each group line becoming a header with the
// group's number, bounding box and point count, each point line "x;y"
// becoming "x y" with six decimals. Reports go to standard output; faults
// of the input's lines go to standard error as "NAME:LINE: ...", and the
// line is left out; other faults make the operation that met them return
// false, with a message on standard error.
//
// The input is read twice through a buffer of fixed size: a quick scan
// counts the group lines for the output's first line, then one pass
// converts. A group's header comes before its points but carries their box
// and count, so only the points of the group being read are held, as the
// text they are rewritten to: memory grows with the largest polyline, not
// with the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "group_bounds.h"
#include "output_file.h"
#include "pending_output.h"
#include "point_line.h"

namespace linesetconv {

// A name longer than this leaves no room for ".txt" in the output name.
inline constexpr std::size_t kInputNameMaxChars = 255;

// Whether the converter prints its report (the input name, "Data num_",
// "Problem", "Free Memory") on standard output. A program that converts a
// user's lines as one step of its own work keeps it silent; the messages
// about the input's lines go to standard error either way.
enum class ConverterReport { kPrinted, kSilent };

class LineSetConverter {
 public:
  // With `strict`, any line left out makes Convert fail, so nothing is
  // written.
  explicit LineSetConverter(bool strict = false, ConverterReport report = ConverterReport::kPrinted)
      : strict_(strict), report_(report) {}
  LineSetConverter(const LineSetConverter&) = delete;
  LineSetConverter& operator=(const LineSetConverter&) = delete;
  // Prints "Free Memory ...\n" when lines were converted.
  virtual ~LineSetConverter();

  // Opens the file `name`, checks that its output name (`outputName`, or
  // without it `name` with ".txt") may take the output, and scans the
  // input, counting its group lines. False, with a message, when the name
  // is too long for ".txt", the file cannot be opened or read, or the
  // output name holds the input itself or something other than a regular
  // file that may be written.
  bool ReadInput(const char* name, const char* outputName = nullptr);

  // Converts the input into a temporary file beside the output, reporting
  // and leaving out bad lines, then prints the counts. False when the
  // output cannot be written, the input changed since the scan, the input
  // holds text but no polyline, or (strict) a line was left out.
  bool Convert();

  // Gives the converted file the output's name, replacing an earlier file.
  bool WriteOutput();

  // Lines that reached the output (group lines and point lines), and the
  // group lines.
  std::uint32_t LineCount() const { return keptLines_; }
  std::int32_t GroupCount() const { return groupCount_; }

 private:
  struct Pass;
  bool ScanInput();

  bool strict_;
  ConverterReport report_;
  std::FILE* input_ = nullptr;
  std::string inputName_;
  std::string outputName_;
  pending_output::ExistingOutput existingOutput_;
  std::unique_ptr<pending_output::PendingOutput> output_;
  // From the scan: the bytes it read, which the conversion reads again,
  // and the group lines among them.
  std::uint64_t bytesScanned_ = 0;
  std::int32_t groupCount_ = 0;
  std::uint32_t keptLines_ = 0;
};

}  // namespace linesetconv
