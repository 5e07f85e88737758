#include "geodata/line_set/one_pass_reader.h"

#include <cstddef>
#include <cstring>

#include "geodata/line_set/converter_form.h"
#include "geodata/line_set/field_reader.h"
#include "geodata/line_set/line_pieces.h"

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Below 10^9: the digits fit a signed 32-bit integer and convert to a
// double exactly.
constexpr int kMostDigits = 9;

using converter_form::DigitValue;
using converter_form::ReadFourDigits;

// An optional minus sign and one to nine digits, the start of both short
// forms.
struct SignedDigits {
  const char* end;  // after the digits; null when there are none or more than nine
  std::uint32_t value;
  int count;
  bool negative;
};
[[gnu::always_inline]] inline SignedDigits ReadSignedDigits(const char* p, const char* limit) {
  const bool negative = p != limit && *p == '-';
  p += negative ? 1 : 0;
  const char* const digitsBegin = p;
  std::uint32_t digits = 0;
  std::uint32_t digit = 0;
  while (p != limit && (digit = DigitValue(*p)) < 10) {
    digits = digits * 10 + digit;
    if (++p - digitsBegin > kMostDigits) {
      return {nullptr, 0, 0, negative};
    }
  }
  const auto count = static_cast<int>(p - digitsBegin);
  return {count > 0 ? p : nullptr, digits, count, negative};
}

// A number of at most nine digits in all, with an optional minus sign and an
// optional fraction, starting at `p` before `limit`. Returns the position
// after it, or null for any other start (a plus sign, a leading point) and
// for more digits. The callers take the value only when the number ends its
// field (at a space or the line's end), so an exponent, a second point or
// any other character after it sends the field to the general reader.
// The value is the one ReadDecimalField gives: the digits gathered in a
// 32-bit integer, exact as a double, divided once by an exact power of ten,
// which rounds correctly.
const char* ReadNineDigitDecimal(const char* p, const char* limit, double& value) {
  const SignedDigits whole = ReadSignedDigits(p, limit);
  if (whole.end == nullptr) {
    return nullptr;
  }
  p = whole.end;
  const bool negative = whole.negative;
  const int wholeDigits = whole.count;
  std::uint32_t digits = whole.value;
  std::uint32_t digit = 0;
  int fractionDigits = 0;
  if (p != limit && *p == '.') {
    ++p;
    // Six decimals are the converter's form: four of them at once when
    // they fit the nine digits.
    std::uint32_t four = 0;
    if (wholeDigits <= kMostDigits - 4 && limit - p >= 4 && ReadFourDigits(p, four)) {
      digits = digits * 10000 + four;
      p += 4;
      fractionDigits = 4;
    }
    while (p != limit && (digit = DigitValue(*p)) < 10) {
      if (wholeDigits + ++fractionDigits > kMostDigits) {
        return nullptr;
      }
      digits = digits * 10 + digit;
      ++p;
    }
  }
  const double magnitude = static_cast<double>(static_cast<std::int32_t>(digits)) / kPowersOfTen[fractionDigits];
  value = negative ? -magnitude : magnitude;
  return p;
}

// A number in the converter's form (converter_form.h) where there is room to
// read it without tests of the end, else through ReadNineDigitDecimal, which
// also takes a seventh decimal and more.
[[gnu::always_inline]] inline const char* ReadShortFormDecimal(const char* start, const char* limit, double& value) {
  if (limit - start >= converter_form::kReach) {
    const char* const after = converter_form::ReadDecimal(start, value);
    if (after != nullptr && DigitValue(*after) >= 10) {
      return after;
    }
  }
  return ReadNineDigitDecimal(start, limit, value);
}

// An integer of at most nine digits with an optional minus sign.
const char* ReadShortInteger(const char* p, const char* limit, std::int64_t& value) {
  const SignedDigits whole = ReadSignedDigits(p, limit);
  if (whole.end == nullptr) {
    return nullptr;
  }
  p = whole.end;
  const bool negative = whole.negative;
  const std::uint32_t digits = whole.value;
  value = negative ? -static_cast<std::int64_t>(digits) : static_cast<std::int64_t>(digits);
  return p;
}

// Whether a number that stopped at `p` also ends its field: at a space, at
// the end of the piece, or at the line feed that ends it (which belongs to
// the field but stops the number, as a carriage return before it does).
bool EndsField(const char* p, const char* end) {
  return p == end || *p == ' ' || (*p == '\n' && p + 1 == end) || (*p == '\r' && p + 2 == end && p[1] == '\n');
}

}  // namespace

// The next field through the short reader `readShort` when it takes the
// whole field, else through the general reader `readGeneral`: one path for
// both kinds of number, so they skip and fall back alike.
template <typename Value, typename ShortReader, typename GeneralReader>
Value OnePassFieldCursor::NextNumber(ShortReader readShort, GeneralReader readGeneral) {
  const char* p = position_;
  while (p != end_ && *p == ' ') {
    ++p;
  }
  Value value{};
  const char* after = readShort(p, end_, value);
  if (after != nullptr && EndsField(after, end_)) {
    position_ = after;
    return value;
  }
  const char* fieldBegin = nullptr;
  const char* fieldEnd = nullptr;
  if (!NextGeneralField(p, fieldBegin, fieldEnd)) {
    return Value{};
  }
  return readGeneral(fieldBegin, fieldEnd);
}

// Lambdas rather than function pointers: each gives the template a type of
// its own, so the readers are inlined into the loader's inner loop.
std::int64_t OnePassFieldCursor::NextIntegerOfAnyForm() {
  return NextNumber<std::int64_t>(
      [](const char* p, const char* limit, std::int64_t& value) { return ReadShortInteger(p, limit, value); },
      [](const char* begin, const char* end) { return ReadIntegerField(begin, end); });
}

double OnePassFieldCursor::NextDecimalOfAnyForm() {
  return NextNumber<double>(
      [](const char* p, const char* limit, double& value) { return ReadShortFormDecimal(p, limit, value); },
      [](const char* begin, const char* end) { return ReadDecimalField(begin, end); });
}

bool OnePassFieldCursor::NextGeneralField(const char* from, const char*& fieldBegin, const char*& fieldEnd) {
  FieldCursor general(from, end_);
  if (!general.Next(fieldBegin, fieldEnd)) {
    position_ = end_;
    return false;
  }
  // Text after a NUL byte is not part of the line, as for FieldCursor.
  position_ = (fieldEnd != end_ && *fieldEnd == '\0') ? end_ : fieldEnd;
  return true;
}

const char* ReadPointLineOfAnyForm(const char* begin, const char* end, double& x, double& y) {
  const std::size_t left = static_cast<std::size_t>(end - begin);
  const char* const limit = begin + (left < kLinePieceChars ? left : kLinePieceChars);
  const char* p = ReadShortFormDecimal(begin, limit, x);
  if (p != nullptr && p != limit && *p == ' ') {
    while (p != limit && *p == ' ') {
      ++p;
    }
    p = ReadShortFormDecimal(p, limit, y);
    if (p != nullptr) {
      if (p != limit && *p == '\n') {
        return p + 1;
      }
      if (p + 1 < limit && p[0] == '\r' && p[1] == '\n') {
        return p + 2;  // the carriage return belongs to y and changes nothing
      }
      if (p == end) {
        return end;  // the last line of the file, without a line feed
      }
      if (p != limit && *p == ' ') {
        // Fields after the second are ignored; the piece runs to its line
        // feed.
        const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(limit - p));
        return lineFeed != nullptr ? static_cast<const char*>(lineFeed) + 1 : limit;
      }
    }
  }
  // Any other form: a tab, a NUL byte, an exponent, a missing field, a
  // piece cut at its 511th character.
  const char* const pieceEnd = LinePieceEnd(begin, end);
  ReadTwoDecimals(begin, pieceEnd, x, y);
  return pieceEnd;
}
