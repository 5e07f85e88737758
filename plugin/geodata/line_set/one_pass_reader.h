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

#include "geodata/line_set/converter_form.h"
#include "geodata/line_set/line_pieces.h"

// The fields of one piece [begin, end), with the results of FieldCursor.
class OnePassFieldCursor {
 public:
  OnePassFieldCursor(const char* begin, const char* end) : position_(begin), end_(end) {}

  // Inline for a field of the converter's form after at most one space:
  // an integer of up to nine digits, or a decimal of converter_form.h,
  // ended by a space or the piece's line feed; any other field is read by
  // the general path.
  [[gnu::always_inline]] std::int64_t NextInteger() {
    const char* const start = position_ + (position_ != end_ && *position_ == ' ' ? 1 : 0);
    const bool negative = start != end_ && *start == '-';
    const char* const digitsBegin = start + (negative ? 1 : 0);
    const char* const limit = end_ - digitsBegin > 9 ? digitsBegin + 9 : end_;
    const char* p = digitsBegin;
    std::uint32_t digits = 0;
    for (std::uint32_t digit = 0; p < limit && (digit = converter_form::DigitValue(*p)) < 10; ++p) {
      digits = digits * 10 + digit;
    }
    if (p != digitsBegin && p != end_ && (*p == ' ' || (*p == '\n' && p + 1 == end_))) {
      position_ = p;
      return negative ? -static_cast<std::int64_t>(digits) : static_cast<std::int64_t>(digits);
    }
    return NextIntegerOfAnyForm();
  }

  [[gnu::always_inline]] double NextDecimal() {
    const char* const start = position_ + (position_ != end_ && *position_ == ' ' ? 1 : 0);
    if (end_ - start >= converter_form::kReach) {
      double value = 0.0;
      const char* const after = converter_form::ReadDecimal(start, value);
      if (after != nullptr && (*after == ' ' || (*after == '\n' && after + 1 == end_))) {
        position_ = after;
        return value;
      }
    }
    return NextDecimalOfAnyForm();
  }

 private:
  std::int64_t NextIntegerOfAnyForm();
  double NextDecimalOfAnyForm();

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
const char* ReadPointLineOfAnyForm(const char* begin, const char* end, double& x, double& y);

// The same, inline for the converter's line of two numbers, one space and a
// line feed, which lies far inside a piece; any other line goes to
// ReadPointLineOfAnyForm.
[[gnu::always_inline]] inline const char* ReadPointLine(const char* begin, const char* end, double& x, double& y) {
  if (end - begin >= 2 * converter_form::kReach) {
    const char* p = converter_form::ReadDecimal(begin, x);
    if (p != nullptr && *p == ' ') {
      p = converter_form::ReadDecimal(p + 1, y);
      if (p != nullptr && *p == '\n') {
        return p + 1;
      }
    }
  }
  return ReadPointLineOfAnyForm(begin, end, x, y);
}

// The six fields of a polyline header, as OnePassFieldCursor reads them.
struct HeaderFields {
  std::int64_t id;
  double minX;
  double minY;
  double maxX;
  double maxY;
  std::int64_t pointCount;
};

// Text a header of the converter's form takes at most, and room for the
// reads past its last number: an id and a count of nine digits and a sign
// each, four numbers of the form, a space before each field and the line
// feed, well within a piece.
constexpr std::ptrdiff_t kHeaderReach = 96;
static_assert(kHeaderReach < static_cast<std::ptrdiff_t>(kLinePieceChars));

namespace one_pass_detail {

// An optional minus and up to nine digits at `p`, as NextInteger's inline
// path reads them; null when there are none. A tenth digit is left where it
// returns, for the caller to refuse with the field's end.
[[gnu::always_inline]] inline const char* ReadShortInteger(const char* p, std::int64_t& value) {
  const bool negative = *p == '-';
  const char* const digitsBegin = p + (negative ? 1 : 0);
  const char* const limit = digitsBegin + 9;
  std::uint32_t digits = 0;
  std::uint32_t digit = 0;
  const char* q = digitsBegin;
  for (; q < limit && (digit = converter_form::DigitValue(*q)) < 10; ++q) {
    digits = digits * 10 + digit;
  }
  if (q == digitsBegin) {
    return nullptr;
  }
  value = negative ? -static_cast<std::int64_t>(digits) : static_cast<std::int64_t>(digits);
  return q;
}

}  // namespace one_pass_detail

// Reads the line at `begin` as a polyline header of the converter's form,
// without first finding its end: the id, four numbers of converter_form.h
// and the count, each after one space (the id after at most one), the count
// ended by the line feed, every other field by a space. Returns where the
// next piece starts, or null for a line of any other form, which the caller
// then reads as a piece through OnePassFieldCursor. A line it takes is one
// whole piece, and its fields are those the cursor's inline paths give it.
// `begin` must have kHeaderReach bytes of text after it.
[[gnu::always_inline]] inline const char* ReadHeaderLine(const char* begin, HeaderFields& fields) {
  using converter_form::ReadDecimal;
  const char* p = one_pass_detail::ReadShortInteger(begin + (*begin == ' ' ? 1 : 0), fields.id);
  if (p == nullptr || *p != ' ' || (p = ReadDecimal(p + 1, fields.minX)) == nullptr || *p != ' ' ||
      (p = ReadDecimal(p + 1, fields.minY)) == nullptr || *p != ' ' ||
      (p = ReadDecimal(p + 1, fields.maxX)) == nullptr || *p != ' ' ||
      (p = ReadDecimal(p + 1, fields.maxY)) == nullptr || *p != ' ' ||
      (p = one_pass_detail::ReadShortInteger(p + 1, fields.pointCount)) == nullptr || *p != '\n') {
    return nullptr;
  }
  return p + 1;
}
