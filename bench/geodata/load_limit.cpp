#include "load_limit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "geodata/line_set/converter_form.h"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{128} << 10;
constexpr std::size_t kLongestLine = 512;

class Blocks {
 public:
  explicit Blocks(int descriptor) : descriptor_(descriptor) { Fill(); }

  // The cursor, with at least one whole line after it unless the file ends.
  const char* Line() {
    if (!atEnd_ && static_cast<std::size_t>(end_ - position_) < kLongestLine) {
      const auto kept = static_cast<std::size_t>(end_ - position_);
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
        return;
      }
      end_ += got;
    }
  }

  int descriptor_;
  // Zeros past the text, so that a number at the end can be read as if
  // more text followed.
  char buffer_[kBlockBytes + converter_form::kReach] = {};
  const char* position_ = buffer_;
  char* end_ = buffer_;
  bool atEnd_ = false;
};

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// "-5.123456" or "12": the converter's form as the loader reads it, else the
// digits gathered as one integer, divided once by the power of ten of its
// decimals. Returns the character after the number.
const char* Number(const char* p, double& value) {
  if (const char* after = converter_form::ReadDecimal(p, value)) {
    return after;
  }
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  std::uint32_t digits = 0;
  for (; static_cast<unsigned>(*p - '0') < 10; ++p) {
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  int decimals = 0;
  if (*p == '.') {
    for (++p; static_cast<unsigned>(*p - '0') < 10; ++p, ++decimals) {
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  const double magnitude = static_cast<double>(static_cast<std::int32_t>(digits)) / kPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

const char* Count(const char* p, std::uint32_t& count) {
  double value = 0.0;
  p = Number(p, value);
  count = static_cast<std::uint32_t>(value);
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
  const char* p = Count(blocks->Line(), records);
  p = static_cast<const char*>(std::memchr(p, '\n', kLongestLine)) + 1;
  blocks->Advance(p);
  load.records = static_cast<LineSegment*>(std::malloc(records * sizeof(LineSegment)));
  for (std::uint32_t r = 0; r < records && !blocks->AtEnd(); ++r) {
    LineSegment& record = load.records[r];
    double id = 0.0;
    p = Number(blocks->Line(), id) + 1;
    record.id = static_cast<std::int32_t>(id);
    p = Number(p, record.minX) + 1;
    p = Number(p, record.minY) + 1;
    p = Number(p, record.maxX) + 1;
    p = Number(p, record.maxY) + 1;
    p = Count(p, record.pointCount) + 1;
    blocks->Advance(p);
    record.points = static_cast<GeoPoint*>(std::malloc(record.pointCount * sizeof(GeoPoint)));
    for (std::uint32_t k = 0; k < record.pointCount; ++k) {
      p = Number(blocks->Line(), record.points[k].x) + 1;
      p = Number(p, record.points[k].y) + 1;
      blocks->Advance(p);
    }
    load.pointCount += record.pointCount;
    ++load.recordCount;
  }
  delete blocks;
  close(descriptor);
  return load;
}

void ReleaseLimitLoad(LimitLoad& load) {
  for (std::uint32_t r = 0; r < load.recordCount; ++r) {
    std::free(load.records[r].points);
  }
  std::free(load.records);
  load = LimitLoad{};
}
