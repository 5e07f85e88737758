// The lines of a line-set file read in one pass over their characters, for
// the form the converter writes: numbers such as "-5.123456" of at most nine
// digits, fields separated by spaces, lines ending in a line feed. Each
// number is read where it starts and its field ends where the number does;
// the general readers (field_reader.h, line_pieces.h) walk a field to find
// its end and then read it again. The converter's own "%.6f" form is read
// with no loop over its digits. Every other form goes to those readers, so
// the results are always theirs.
#pragma once

#include <cstddef>
#include <cstdint>

// The fields of one piece [begin, end), with the results of FieldCursor.
class OnePassFieldCursor {
 public:
  OnePassFieldCursor(const char* begin, const char* end) : position_(begin), end_(end) {}

  std::int64_t NextInteger();
  double NextDecimal();

 private:
  // The field from `from` on, found and cut as FieldCursor does.
  template <typename Value, typename ShortReader, typename GeneralReader>
  Value NextNumber(ShortReader readShort, GeneralReader readGeneral);
  bool NextGeneralField(const char* from, const char*& fieldBegin, const char*& fieldEnd);

  const char* position_;
  const char* end_;
};

// Reads the piece that starts at `begin` (before `end`) as a point line: x
// and y as ReadTwoDecimals reads the piece's first two fields. Returns
// where the next piece starts, as LinePieceReader cuts the text.
const char* ReadPointLine(const char* begin, const char* end, double& x, double& y);
