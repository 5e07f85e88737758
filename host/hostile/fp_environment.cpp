/*
 * Reads, sets, parses and describes the x87 control word and MXCSR. Parsing starts from the
 * default word and lets each comma-separated word change it in turn, through a function for the
 * register that falls back on the words common to both. The two registers hold the same mask and
 * rounding codes at different bit positions, so the shared code takes the shifts as arguments.
 */
#include "hostile/fp_environment.h"

#include <xmmintrin.h>
#include <charconv>
#include <cstdio>

namespace tolvern_host::hostile {

namespace {

// The six exceptions, in the order of their mask bits in both words.
constexpr const char* kExceptionNames[] = {"invalid", "denormal", "divide", "overflow", "underflow", "precision"};
constexpr int kX87MaskShift = 0;
constexpr int kMxcsrMaskShift = 7;
constexpr int kX87RoundingShift = 10;
constexpr int kMxcsrRoundingShift = 13;
constexpr int kX87PrecisionShift = 8;
constexpr std::uint32_t kMxcsrDaz = 1u << 6;
constexpr std::uint32_t kMxcsrFtz = 1u << 15;
// Rounding control, the same two-bit code in both words.
constexpr const char* kRoundingNames[] = {"nearest", "down", "up", "zero"};

// The digits are parsed from after the prefix, which from_chars does not accept itself. Digits
// must fill the rest of the word, so "0x" and "0x12z" both fail.
bool ParseHexWord(const std::string& word, std::uint32_t limit, std::uint32_t& value) {
  if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  auto [ptr, ec] = std::from_chars(word.data() + 2, word.data() + word.size(), value, 16);
  return ec == std::errc{} && ptr == word.data() + word.size() && value <= limit;
}

// Applies one word common to both registers (hex, rounding, unmasking);
// false when the word is not one of them.
bool ApplyCommonWord(const std::string& word, std::uint32_t limit, int maskShift, int roundingShift,
                     std::uint32_t& value) {
  std::uint32_t whole = 0;
  if (ParseHexWord(word, limit, whole)) {
    value = whole;
    return true;
  }
  for (std::uint32_t code = 0; code < 4; ++code) {
    if (word == kRoundingNames[code]) {
      // Clears the two-bit field before setting it, so the last rounding word wins. For MXCSR,
      // "up" is code 2 at bit 13 and turns 0x1F80 into 0x5F80.
      value = (value & ~(3u << roundingShift)) | (code << roundingShift);
      return true;
    }
  }
  if (word == "unmask-all") {
    value &= ~(0x3Fu << maskShift);
    return true;
  }
  for (int bit = 0; bit < 6; ++bit) {
    if (word == std::string("unmask-") + kExceptionNames[bit]) {
      // A cleared mask bit lets the exception fire. For MXCSR, "unmask-divide" clears bit 7 + 2 =
      // 9, so 0x1F80 becomes 0x1D80.
      value &= ~(1u << (maskShift + bit));
      return true;
    }
  }
  return false;
}

// Writes out only on success. Order matters: a whole hex word replaces what earlier words set.
// From 0x037F, "p24,unmask-precision" gives 0x007F, then 0x005F.
template <typename Word>
std::string ParseWords(const std::string& text, std::uint32_t start, std::uint32_t limit,
                       bool (*applyWord)(const std::string&, std::uint32_t&), Word& out) {
  if (text.empty()) return "no setting given";
  std::uint32_t value = start;
  std::size_t begin = 0;
  // With <=, a trailing comma yields one more, empty word, which is rejected as unknown. Without
  // one, begin ends at size + 1.
  while (begin <= text.size()) {
    std::size_t end = text.find(',', begin);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(begin, end - begin);
    if (!applyWord(word, value)) return "unknown word \"" + word + "\"";
    begin = end + 1;
  }
  if (value > limit) return "value out of range";
  out = static_cast<Word>(value);
  return {};
}

bool ApplyX87Word(const std::string& word, std::uint32_t& value) {
  static constexpr struct {
    const char* name;
    std::uint32_t code;
  } kPrecisions[] = {{"p24", 0}, {"p53", 2}, {"p64", 3}};
  for (const auto& precision : kPrecisions) {
    if (word == precision.name) {
      value = (value & ~(3u << kX87PrecisionShift)) | (precision.code << kX87PrecisionShift);
      return true;
    }
  }
  return ApplyCommonWord(word, 0xFFFF, kX87MaskShift, kX87RoundingShift, value);
}

bool ApplyMxcsrWord(const std::string& word, std::uint32_t& value) {
  if (word == "ftz") {
    value |= kMxcsrFtz;
    return true;
  }
  if (word == "daz") {
    value |= kMxcsrDaz;
    return true;
  }
  return ApplyCommonWord(word, 0xFFFF, kMxcsrMaskShift, kMxcsrRoundingShift, value);
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

std::string UnmaskedList(std::uint32_t value, int maskShift) {
  std::string list;
  for (int bit = 0; bit < 6; ++bit) {
    // A zero bit means unmasked, so nothing is added when all six exceptions are masked.
    if ((value & (1u << (maskShift + bit))) == 0) {
      list += list.empty() ? ", unmasked: " : " ";
      list += kExceptionNames[bit];
    }
  }
  return list;
}

}  // namespace

FpEnvironment ReadFpEnvironment() {
  FpEnvironment environment;
  std::uint16_t control = 0;
  // The no-wait form stores the word without first raising a pending x87 exception.
  asm volatile("fnstcw %0" : "=m"(control));
  environment.x87Control = control;
  environment.mxcsr = _mm_getcsr();
  return environment;
}

void ApplyX87Control(std::uint16_t control) { asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory"); }

void ApplyMxcsr(std::uint32_t mxcsr) { _mm_setcsr(mxcsr); }

void ApplyFpEnvironment(const FpEnvironment& environment) {
  ApplyX87Control(environment.x87Control);
  ApplyMxcsr(environment.mxcsr);
}

std::string ParseX87Control(const std::string& text, std::uint16_t& control) {
  return ParseWords(text, kX87ControlDefault, 0xFFFF, ApplyX87Word, control);
}

std::string ParseMxcsr(const std::string& text, std::uint32_t& mxcsr) {
  std::uint32_t value = 0;
  std::string error = ParseWords(text, kMxcsrDefault, 0xFFFF, ApplyMxcsrWord, value);
  // Just a whole hex word can set these bits, e.g. 0x1F81; the named words leave them clear.
  if (error.empty() && (value & ~kMxcsrSettingBits) != 0) {
    return "sets exception flags (bits 0-5), which are not a setting";
  }
  if (error.empty()) mxcsr = value;
  return error;
}

std::string DescribeX87Control(std::uint16_t control) {
  // Indexed by the two-bit precision field, in which code 1 is reserved; ParseX87Control can still
  // produce it from a hex word.
  static constexpr const char* kPrecisionNames[] = {"24-bit", "reserved", "53-bit", "64-bit"};
  return Hex(control) + " (" + kPrecisionNames[(control >> kX87PrecisionShift) & 3u] + " precision, " +
         kRoundingNames[(control >> kX87RoundingShift) & 3u] + UnmaskedList(control, kX87MaskShift) + ")";
}

std::string DescribeMxcsr(std::uint32_t mxcsr) {
  std::string text = Hex(mxcsr) + " (" + kRoundingNames[(mxcsr >> kMxcsrRoundingShift) & 3u];
  if ((mxcsr & kMxcsrFtz) != 0) text += ", ftz";
  if ((mxcsr & kMxcsrDaz) != 0) text += ", daz";
  return text + UnmaskedList(mxcsr, kMxcsrMaskShift) + ")";
}

}  // namespace tolvern_host::hostile
