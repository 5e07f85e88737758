#include "load_limit.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = std::size_t{128} << 10;
constexpr std::size_t kLongestLine = 512;
// Bytes a number of the converter's form reads past its start.
constexpr std::size_t kReach = 16;
constexpr std::size_t kPointsPerBlock = std::size_t{1} << 16;

class Blocks {
 public:
  explicit Blocks(int descriptor) : descriptor_(descriptor) { Fill(); }

  // The cursor, with at least one whole line after it unless the file ends.
  const char* Line() {
    if (!atEnd_ && static_cast<std::size_t>(end_ - position_) < kLongestLine) {
      const auto kept = static_cast<std::size_t>(end_ - position_);
      // The two ranges may overlap, hence memmove. With 100 bytes left, they go to the front and
      // up to 130,972 more are read behind them.
      std::memmove(buffer_, position_, kept);
      position_ = buffer_;
      end_ = buffer_ + kept;
      Fill();
    }
    return position_;
  }
  bool AtEnd() const { return position_ == end_; }
  void Advance(const char* to) { position_ = to; }

 private:
  void Fill() {
    char* const full = buffer_ + kBlockBytes;
    while (end_ != full) {
      const ssize_t got = read(descriptor_, end_, static_cast<std::size_t>(full - end_));
      if (got <= 0) {
        atEnd_ = true;
        std::memset(end_, 0, kReach);
        return;
      }
      end_ += got;
    }
  }

  int descriptor_;
  // Room past the text, cleared at the end of the file, so that a number at
  // the end can be read as if more text followed.
  char buffer_[kBlockBytes + kReach] = {};
  const char* position_ = buffer_;
  char* end_ = buffer_;
  bool atEnd_ = false;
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

// "-5.123456": an optional minus, one to three whole digits, the point and
// six decimals, trusted to be that. The point is found in the first word,
// the whole digits shifted into the top bytes of that word and the first
// four decimals taken from the next, each four at once; the value is the
// loader's, the digits as one integer divided once by 10^6. Returns the
// character after the number.
[[gnu::always_inline]] inline const char* Decimal(const char* p, double& value) {
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  const std::uint32_t word = Word(p);
  const std::uint32_t dots = word ^ 0x2E2E2E2EU;
  const auto point = static_cast<std::uint32_t>(std::countr_zero((dots - 0x01010101U) & ~dots & 0x80808080U)) / 8;
  const std::uint32_t whole = FourDigits((word - 0x30303030U) << (8 * (4 - point)));
  const char* const decimals = p + point + 1;
  const std::uint32_t digits = whole * 1000000 + FourDigits(Word(decimals) - 0x30303030U) * 100 +
                               (static_cast<std::uint32_t>(decimals[4]) - '0') * 10 +
                               (static_cast<std::uint32_t>(decimals[5]) - '0');
  const double magnitude = static_cast<double>(static_cast<std::int32_t>(digits)) / 1e6;
  value = negative ? -magnitude : magnitude;
  return decimals + 6;
}

// A count or an id, digits only.
const char* Whole(const char* p, std::uint32_t& count) {
  std::uint32_t value = 0;
  for (; static_cast<unsigned>(*p - '0') < 10; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  count = value;
  return p;
}

}  // namespace

LimitLoad LoadAtTheLimit(const char* path) {
  LimitLoad load;
  const int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) {
    return load;
  }
  auto* blocks = new Blocks(descriptor);
  std::uint32_t records = 0;
  const char* p = Whole(blocks->Line(), records);
  p = static_cast<const char*>(std::memchr(p, '\n', kLongestLine)) + 1;
  blocks->Advance(p);
  load.records = static_cast<LineSegment*>(std::malloc(records * sizeof(LineSegment)));
  GeoPoint* free = nullptr;
  std::size_t room = 0;
  for (std::uint32_t r = 0; r < records && !blocks->AtEnd(); ++r) {
    LineSegment& record = load.records[r];
    std::uint32_t id = 0;
    p = Whole(blocks->Line(), id) + 1;
    record.id = static_cast<std::int32_t>(id);
    p = Decimal(p, record.minX) + 1;
    p = Decimal(p, record.minY) + 1;
    p = Decimal(p, record.maxX) + 1;
    p = Decimal(p, record.maxY) + 1;
    p = Whole(p, record.pointCount) + 1;
    blocks->Advance(p);
    const std::uint32_t n = record.pointCount;
    if (n > room) {
      room = n > kPointsPerBlock ? n : kPointsPerBlock;
      free = static_cast<GeoPoint*>(std::malloc(room * sizeof(GeoPoint)));
      load.pointBlocks.push_back(free);
    }
    record.points = n > 0 ? free : nullptr;
    free += n;
    room -= n;
    for (GeoPoint* point = record.points; point != record.points + n; ++point) {
      p = Decimal(blocks->Line(), point->x) + 1;
      p = Decimal(p, point->y) + 1;
      blocks->Advance(p);
    }
    load.pointCount += n;
    ++load.recordCount;
  }
  delete blocks;
  close(descriptor);
  return load;
}

void ReleaseLimitLoad(LimitLoad& load) {
  for (GeoPoint* block : load.pointBlocks) {
    std::free(block);
  }
  std::free(load.records);
  load = LimitLoad{};
}

bool SameRecords(const LimitLoad& load, const LineSegment* records, std::uint32_t recordCount) {
  if (load.recordCount != recordCount) {
    return false;
  }
  const auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
  for (std::uint32_t r = 0; r < recordCount; ++r) {
    const LineSegment& a = load.records[r];
    const LineSegment& b = records[r];
    if (a.id != b.id || !same(a.minX, b.minX) || !same(a.minY, b.minY) || !same(a.maxX, b.maxX) ||
        !same(a.maxY, b.maxY) || a.pointCount != b.pointCount) {
      return false;
    }
    for (std::uint32_t k = 0; k < a.pointCount; ++k) {
      if (!same(a.points[k].x, b.points[k].x) || !same(a.points[k].y, b.points[k].y)) {
        return false;
      }
    }
  }
  return true;
}
