// The converter: turns a list of points, split into groups by "#" lines,
// into polyline records, each group line becoming a header with the
// group's number, bounding box and point count, each point line "x;y"
// becoming "x y" with six decimals. Reports go to standard output; faults
// go to standard error, and the operation that met one returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace linesetconv {

// A name longer than this leaves no room for ".txt" in the output name.
inline constexpr std::size_t kInputNameMaxChars = 255;
// A rewritten line, its line end included, fits a 256-byte buffer with
// its terminator.
inline constexpr std::size_t kRewrittenLineMaxChars = 255;

class LineSetConverter {
 public:
  LineSetConverter() = default;
  LineSetConverter(const LineSetConverter&) = delete;
  LineSetConverter& operator=(const LineSetConverter&) = delete;
  // Prints "Free Memory ...\n" when there is a line store to release.
  virtual ~LineSetConverter();

  // Reads the file `name` into the line store, in two passes: the first
  // counts the lines and groups, the second stores the bytes. False, with a
  // message on standard error, when the name is too long, the file cannot
  // be opened or read, or there is no memory for it.
  bool ReadInput(const char* name);

  // Checks every stored line before anything is written: reports point
  // lines without a second number (they are left out of the output), and
  // refuses, naming the line, a rewritten line that would be longer than
  // kRewrittenLineMaxChars.
  bool Convert();

  // Writes the output file, the input name with ".txt" appended: the group
  // count, then the rewritten lines. The file is written under a
  // temporary name in the same folder and takes its name only once it is
  // complete, so a failure leaves an earlier file of that name as it was.
  bool WriteOutput();

  std::uint32_t LineCount() const { return lineCount_; }
  std::int32_t GroupCount() const { return groupCount_; }

 private:
  void ReleaseStore();

  // The input's bytes as read by the second pass; owned, null when there
  // is none. storeBytes_ of them are in use.
  char* lineStore_ = nullptr;
  std::size_t storeBytes_ = 0;
  std::string inputName_;
  std::string outputName_;
  // Lines that reach the output (group lines and point lines) and group
  // lines, as counted by the first pass.
  std::uint32_t lineCount_ = 0;
  std::int32_t groupCount_ = 0;
  // Group lines in the store; differs from groupCount_ only when the file
  // changed between the passes.
  std::int32_t storedGroupCount_ = 0;
};

}  // namespace linesetconv
