// linesetconv_limit INPUT OUTPUT: the least work that writes linesetconv's
// output for the benchmark's input, to measure the converter against.
//
// It reads the input in blocks twice (once to count the group lines for
// the first line, once to convert), finds each number's digits sixteen
// bytes at a time, takes their values four at a time and copies them to
// the output in one move, keeps the box of each
// group from the numbers' fixed-point values and holds a group's rewritten
// points until its header can be written. It checks nothing: the input
// must be the benchmark's, group lines starting with '#' and points
// "[-]D.D;[-]D.D" with one to three integer digits, no leading zero and one
// to six decimals, lines ending in LF.
//
// Like the converter, it writes the output into a temporary file beside
// it and renames that over the output's name once it is complete: a
// replacement that never leaves a partial output is part of the
// converter's work, and on a journalling file system the rename over an
// existing file is not free.
#include <emmintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// More than any line of the input holds.
constexpr std::size_t kLineMaxBytes = 256;

class Blocks {
 public:
  // The buffer's slack after the data is read by the copies of numbers.
  explicit Blocks(std::FILE* file) : file_(file), buffer_(kBlockBytes + 32) {}

  // Moves the unread bytes to the front and reads more. After it, the
  // lines that start before SafeEnd() end in the buffer, and the byte at
  // End() is a NUL, which no number holds.
  void Fill(const char* position) {
    const auto unread = static_cast<std::size_t>(end_ - position);
    std::memmove(buffer_.data(), position, unread);
    end_ = buffer_.data() + unread;
    if (!atEnd_) {
      const std::size_t got = std::fread(end_, 1, kBlockBytes - unread, file_);
      atEnd_ = got < kBlockBytes - unread;
      end_ += got;
    }
    *end_ = '\0';
  }
  const char* Begin() const { return buffer_.data(); }
  const char* End() const { return end_; }
  const char* SafeEnd() const { return atEnd_ ? end_ : end_ - kLineMaxBytes; }
  bool Done() const { return atEnd_ && end_ == buffer_.data(); }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  char* end_ = buffer_.data();
  bool atEnd_ = false;
};

class Output {
 public:
  explicit Output(std::FILE* file) : file_(file), buffer_(kBlockBytes) {}
  ~Output() { Flush(); }
  // Room for `bytes` (at most kBlockBytes) at Cursor().
  char* Reserve(std::size_t bytes) {
    if (kBlockBytes - used_ < bytes) {
      Flush();
    }
    return buffer_.data() + used_;
  }
  void Advance(const char* to) { used_ = static_cast<std::size_t>(to - buffer_.data()); }
  void Write(const char* bytes, std::size_t size) {
    while (size > 0) {
      const std::size_t room = kBlockBytes - used_;
      const std::size_t part = size < room ? size : room;
      std::memcpy(buffer_.data() + used_, bytes, part);
      used_ += part;
      bytes += part;
      size -= part;
      if (used_ == kBlockBytes) {
        Flush();
      }
    }
  }

 private:
  void Flush() {
    std::fwrite(buffer_.data(), 1, used_, file_);
    used_ = 0;
  }
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// A number as millionths, with the sign it was written with ("-0.0").
struct Fixed {
  std::int32_t millionths = 0;
  bool negative = false;
};

[[gnu::always_inline]] inline std::uint32_t Word(const char* p) {
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Four digit values, one a byte, the first in the lowest byte, as their
// number.
[[gnu::always_inline]] inline std::uint32_t FourDigits(std::uint32_t less) {
  const std::uint32_t pairs = (less * 10 + (less >> 8)) & 0x00FF00FFU;
  return (pairs * 100 + (pairs >> 16)) & 0xFFFFU;
}

// Of the first and the second word of decimals less '0' each, the bytes
// that hold the number's decimals, by the count of its decimals (1 to 6):
// those past them, its separator and whatever follows, are made 0. A byte
// below '0' borrows only from the bytes above it, which go too.
constexpr std::uint32_t kFirstDecimals[] = {0, 0xFFU, 0xFFFFU, 0xFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU};
constexpr std::uint32_t kSecondDecimals[] = {0, 0, 0, 0, 0, 0xFFU, 0xFFFFU};

// Reads the number at `p`, writes it with six decimals at `out`: its own
// digits, copied in one move of 16 bytes (what lies beyond them is written
// over), and zeros up to six decimals. The digits are found sixteen bytes
// at a time, and their values taken four at a time: the whole digits
// shifted into the top of a word, the decimals with what follows the last
// made zeros.
[[gnu::always_inline]] inline const char* ReadAndCopy(const char* p, char*& out, Fixed& number) {
  const bool negative = *p == '-';
  *out = '-';
  out += negative;
  p += negative;
  const __m128i less = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  const auto digitBytes =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(less, _mm_set1_epi8(9)), less)));
  const auto wholeDigits = static_cast<std::uint32_t>(std::countr_zero(~digitBytes));
  const auto digits = static_cast<std::uint32_t>(std::countr_zero(~(digitBytes >> (wholeDigits + 1))));
  const char* const decimals = p + wholeDigits + 1;
  const std::uint32_t whole = FourDigits((Word(p) - 0x30303030U) << (8 * (4 - wholeDigits)));
  const std::uint32_t firstFour = FourDigits((Word(decimals) - 0x30303030U) & kFirstDecimals[digits]);
  const std::uint32_t lastTwo = (Word(decimals + 4) - 0x30303030U) & kSecondDecimals[digits];
  const std::uint32_t fraction = firstFour * 100 + (lastTwo & 0xFFU) * 10 + ((lastTwo >> 8) & 0xFFU);
  std::memcpy(out, p, 16);
  std::memcpy(out + wholeDigits + 1 + digits, "000000", 6);
  out += wholeDigits + 7;
  const auto magnitude = static_cast<std::int32_t>(whole * 1000000 + fraction);
  number.millionths = negative ? -magnitude : magnitude;
  number.negative = negative;
  return decimals + digits;
}

char* WriteUnsigned(char* out, std::uint64_t value) {
  char digits[20];
  char* d = digits + sizeof digits;
  do {
    *--d = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto length = static_cast<std::size_t>(digits + sizeof digits - d);
  std::memcpy(out, d, length);
  return out + length;
}

char* WriteFixed(char* out, const Fixed& number) {
  *out = '-';
  out += number.negative;
  const auto magnitude = static_cast<std::uint32_t>(number.millionths < 0 ? -number.millionths : number.millionths);
  out = WriteUnsigned(out, magnitude / 1000000);
  *out++ = '.';
  std::uint32_t decimals = magnitude % 1000000;
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + 6;
}

struct Group {
  std::vector<char> text;
  std::size_t used = 0;
  std::int32_t count = 0;
  Fixed box[4];  // xmin, ymin, xmax, ymax
};

void WriteGroup(Output& output, std::int32_t number, Group& group) {
  char* out = output.Reserve(kLineMaxBytes);
  out = WriteUnsigned(out, static_cast<std::uint64_t>(number));
  for (const Fixed& extreme : group.box) {
    *out++ = ' ';
    out = WriteFixed(out, group.count > 0 ? extreme : Fixed{});
  }
  *out++ = ' ';
  out = WriteUnsigned(out, static_cast<std::uint64_t>(group.count));
  *out++ = '\n';
  output.Advance(out);
  output.Write(group.text.data(), group.used);
  group.used = 0;
  group.count = 0;
}

std::int32_t CountGroupLines(std::FILE* input) {
  Blocks blocks(input);
  std::int32_t groups = 0;
  const char* p = blocks.Begin();
  do {
    blocks.Fill(p);
    p = blocks.Begin();
    const char* const end = blocks.End();
    while (const void* hash = std::memchr(p, '#', static_cast<std::size_t>(end - p))) {
      ++groups;
      p = static_cast<const char*>(hash) + 1;
    }
    p = end;
  } while (!blocks.Done());
  return groups;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: linesetconv_limit INPUT OUTPUT\n", stderr);
    return 2;
  }
  std::FILE* input = std::fopen(argv[1], "rb");
  std::string temporary = std::string(argv[2]) + ".partial-XXXXXX";
  const int descriptor = input == nullptr ? -1 : mkstemp(temporary.data());
  // The permissions a file made by fopen gets.
  const mode_t mask = umask(0);
  umask(mask);
  std::FILE* outputFile =
      descriptor < 0 || fchmod(descriptor, 0666 & ~mask) != 0 ? nullptr : fdopen(descriptor, "wb");
  if (outputFile == nullptr) {
    std::fputs("linesetconv_limit: cannot open the files\n", stderr);
    return 1;
  }
  const std::int32_t groups = CountGroupLines(input);
  std::rewind(input);
  {
    Output output(outputFile);
    char* out = output.Reserve(16);
    out = WriteUnsigned(out, static_cast<std::uint64_t>(groups));
    *out++ = '\n';
    output.Advance(out);

    Blocks blocks(input);
    Group group;
    std::int32_t number = -1;
    const char* p = blocks.Begin();
    do {
      blocks.Fill(p);
      p = blocks.Begin();
      const char* const safeEnd = blocks.SafeEnd();
      const char* const end = blocks.End();
      while (p < safeEnd) {
        if (*p == '#') {
          if (number >= 0) {
            WriteGroup(output, number, group);
          }
          ++number;
          p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) + 1;
          continue;
        }
        if (group.text.size() - group.used < kLineMaxBytes) {
          group.text.resize(group.text.size() * 2 + (std::size_t{1} << 16));
        }
        char* text = group.text.data() + group.used;
        Fixed x;
        Fixed y;
        p = ReadAndCopy(p, text, x);
        *text++ = ' ';
        p = ReadAndCopy(p + 1, text, y);
        *text++ = '\n';
        ++p;
        group.used = static_cast<std::size_t>(text - group.text.data());
        if (group.count++ == 0) {
          group.box[0] = group.box[2] = x;
          group.box[1] = group.box[3] = y;
        } else {
          // Among equal values the later point's text wins, as in the
          // converter.
          if (x.millionths <= group.box[0].millionths) {
            group.box[0] = x;
          }
          if (y.millionths <= group.box[1].millionths) {
            group.box[1] = y;
          }
          if (x.millionths >= group.box[2].millionths) {
            group.box[2] = x;
          }
          if (y.millionths >= group.box[3].millionths) {
            group.box[3] = y;
          }
        }
      }
    } while (!blocks.Done());
    if (number >= 0) {
      WriteGroup(output, number, group);
    }
  }
  std::fclose(input);
  if (std::fclose(outputFile) != 0 || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
