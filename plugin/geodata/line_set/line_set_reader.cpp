// ReadLineSet: the line-set file format as the loader reads it.
//
// Line 1, the set header: segmentCount, chunkCount, redrawThreshold
// (integers). Then per polyline a header (id; minX, minY, maxX, maxY in
// degrees; pointCount) followed by pointCount point lines (x = longitude,
// y = latitude, degrees). Field rules are in field_reader.h, line pieces in
// line_pieces.h; the converter's common form is read in one pass by
// one_pass_reader.h. A UTF-8 byte-order mark before the first line is
// skipped (byte_order_mark.h).
//
// The counts are not trusted: no record and no point is kept beyond the
// lines the rest of the file holds plus kTruncationAllowance, so a short
// file cannot make the layer allocate memory that its text does not back.
// Within that allowance a file that ends early behaves as written: missing
// points are (0.0, 0.0) and records the file does not reach are empty.
// A set whose records and points would take more host memory than its
// file's size allows (line_set.h) is refused, checked as it is read.
//
// The file is read once, front to back, in blocks (block_reader.h): the
// arrays grow as the text backs what a count announced, and when the text
// ends before a count is met, every line left was read by then, so the
// count kept is worked out from the lines read.
#include "geodata/line_set/line_set.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geodata/line_set/block_reader.h"
#include "geodata/line_set/byte_order_mark.h"
#include "geodata/line_set/field_reader.h"
#include "geodata/line_set/geo_alloc.h"
#include "geodata/line_set/line_pieces.h"
#include "geodata/line_set/one_pass_reader.h"
#include "geodata/line_set/truncation_allowance.h"

namespace {

// The most elements an array is given before its text has backed them; a
// true count beyond it grows the array by doubling.
constexpr std::size_t kLargestFirstCapacity = std::size_t{1} << 20;

// The text from the next piece on, read block by block. A whole piece
// (kLinePieceChars) lies before end_ from any position below refillAt_, so
// the piece readers see the text as they would see the whole file.
class TextCursor {
 public:
  explicit TextCursor(BlockReader& blocks) : blocks_(blocks) {
    position_ = blocks.begin();
    if (StartsWithByteOrderMark(position_, blocks.end())) {
      position_ += kByteOrderMarkBytes;
    }
    Follow();
  }

  // The next piece, valid until the next call; false at the end of the text.
  bool Next(const char*& pieceBegin, const char*& pieceEnd) {
    if (!Ready()) {
      return false;
    }
    pieceBegin = position_;
    position_ = LinePieceEnd(position_, end_);
    pieceEnd = position_;
    return true;
  }

  // The next piece read as a polyline header of the converter's form
  // (ReadHeaderLine); false, with nothing taken, for a piece of any other
  // form and at the end of the text, which Next then meets.
  bool NextHeader(HeaderFields& fields) {
    if (!Ready() || end_ - position_ < kHeaderReach) {
      return false;
    }
    const char* const after = ReadHeaderLine(position_, fields);
    if (after == nullptr) {
      return false;
    }
    position_ = after;
    return true;
  }

  // Reads point lines into points[from], points[from + 1], ... up to
  // points[to - 1] or the end of the text; returns the index after the last
  // point read.
  std::uint32_t ReadPointLines(GeoPoint* points, std::uint32_t from, std::uint32_t to) {
    const char* position = position_;
    std::uint32_t p = from;
    for (; p < to; ++p) {
      if (position >= refillAt_) {
        position_ = position;
        if (!Ready()) {
          break;
        }
        position = position_;
      }
      position = ReadPointLine(position, end_, points[p].x, points[p].y);
    }
    position_ = position;
    return p;
  }

  // Passes over up to `count` pieces; returns how many there were.
  std::uint32_t Skip(std::uint32_t count) {
    std::uint32_t skipped = 0;
    for (; skipped < count && Ready(); ++skipped) {
      position_ = LinePieceEnd(position_, end_);
    }
    return skipped;
  }

  // A guide for sizing an array that `announced` lines would fill: no more
  // than the file's bytes left could hold, plus the allowance.
  std::size_t FirstCapacity(std::uint32_t announced) const {
    const std::uint64_t room = blocks_.ReportedBytesAfter(position_) + kTruncationAllowance;
    return static_cast<std::size_t>(std::min<std::uint64_t>({announced, room, kLargestFirstCapacity}));
  }

  bool Failed() const { return blocks_.Failed(); }

  // The file's bytes: its size as reported at the start, or the bytes read
  // if it has grown past that since.
  std::uint64_t FileBytes() const { return std::max(blocks_.ReportedSize(), blocks_.BytesRead()); }

 private:
  // True when a piece starts at position_, with the whole piece before end_.
  bool Ready() {
    if (position_ >= refillAt_) {
      position_ = blocks_.Refill(position_);
      Follow();
    }
    return position_ != end_;
  }

  void Follow() {
    end_ = blocks_.end();
    if (blocks_.AtFileEnd()) {
      refillAt_ = end_;
    } else {
      // A full buffer always holds more than a piece past position_.
      refillAt_ = end_ - kLinePieceChars;
    }
  }

  BlockReader& blocks_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  const char* refillAt_ = nullptr;
};

// An array of the line data whose size follows the text; `filled` elements
// are kept across each change of capacity.
template <typename T>
class GrowingArray {
 public:
  GrowingArray() = default;
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  ~GrowingArray() { ReleaseGeoArray(items_, capacity_); }

  // False, with the array unchanged, when memory runs out. The array is
  // resized in place where it can be, so that a large one never lies in
  // memory twice while it grows.
  bool Resize(std::size_t capacity, std::size_t filled) {
    if (capacity == capacity_) {
      return true;
    }
    if (capacity == 0) {
      ReleaseGeoArray(items_, capacity_);
      capacity_ = 0;
      return true;
    }
    T* const items = items_ == nullptr ? AllocateGeoArray<T>(capacity) : ResizeGeoArray(items_, capacity_, capacity);
    if (items == nullptr) {
      return false;
    }
    static_cast<void>(filled);  // kept by the resize
    items_ = items;
    capacity_ = capacity;
    return true;
  }

  // Doubles the capacity, up to `most`.
  bool Grow(std::size_t most, std::size_t filled) {
    return Resize(std::min(most, capacity_ > most / 2 ? most : capacity_ * 2), filled);
  }

  // Hands the array over; the caller releases it with its capacity.
  T* Release() {
    T* const items = items_;
    items_ = nullptr;
    capacity_ = 0;
    return items;
  }

  T* items() const { return items_; }
  std::size_t capacity() const { return capacity_; }

 private:
  T* items_ = nullptr;
  std::size_t capacity_ = 0;
};

constexpr LineSegment kEmptyRecord{0, 0.0, 0.0, 0.0, 0.0, 0, nullptr};

// Reads the point lines of one polyline into `record`, whose pointCount is
// the number announced; keeps at most what the text backs. Returns the
// pieces of text taken. Sets `overAllowance`, and keeps no points, when the
// polyline would keep more than `mostKept` points (the host memory the set
// has left, line_set.h); it then reads no further than that.
std::uint32_t ReadPoints(TextCursor& text, LineSegment& record, std::uint64_t mostKept, bool& overAllowance) {
  const std::uint32_t announced = record.pointCount;
  record.pointCount = 0;
  record.points = nullptr;
  if (announced == 0) {
    return 0;
  }
  const auto limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(announced, mostKept));
  GrowingArray<GeoPoint> points;
  std::uint32_t read = 0;
  if (limit > 0 && points.Resize(text.FirstCapacity(limit), 0)) {
    for (;;) {
      read = text.ReadPointLines(points.items(), read, static_cast<std::uint32_t>(points.capacity()));
      if (read < points.capacity() || read == limit) {
        break;  // the text ended, or every point is in
      }
      if (!points.Grow(limit, read)) {
        read += text.Skip(announced - read);
        return read;  // no memory for the points: the polyline stays empty
      }
    }
  } else if (limit > 0) {
    // No memory for the points: the polyline stays empty, and its lines
    // are passed over so that the next header is read as one.
    return text.Skip(announced);
  }
  // Past the limit the polyline keeps more than mostKept points whether
  // the text holds them or ends: whole, or cut short with the allowance.
  const std::uint32_t kept = read == announced ? announced : KeptWhenTextEnds(announced, read);
  if ((read == limit && limit < announced) || kept > mostKept) {
    overAllowance = true;
    return read;
  }
  if (!points.Resize(kept, read)) {
    return read;
  }
  GeoPoint* const items = points.items();
  for (std::uint32_t p = read; p < kept; ++p) {
    items[p] = GeoPoint{0.0, 0.0};
  }
  record.points = points.Release();
  record.pointCount = kept;
  return read;
}

// Gives back records [0, count) of `records` and their points.
void ReleaseRecords(GrowingArray<LineSegment>& records, std::uint32_t count) {
  for (std::uint32_t r = 0; r < count; ++r) {
    ReleaseGeoArray(records.items()[r].points, records.items()[r].pointCount);
  }
}

}  // namespace

LineSetResult ReadLineSet(const char* path, LineSet& set) {
  BlockReader blocks(path);
  if (blocks.Start() != BlockReader::Result::kRead) {
    return LineSetResult::kNotRead;
  }
  TextCursor text(blocks);
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!text.Next(begin, end)) {
    return LineSetResult::kRead;
  }

  OnePassFieldCursor header(begin, end);
  const std::uint32_t announced = ClampToCount(header.NextInteger());
  const std::uint32_t chunks = ClampToCount(header.NextInteger());
  set.chunkCount = chunks == 0 ? 1 : chunks;
  set.redrawThreshold = ClampToInt32(header.NextInteger());

  GrowingArray<LineSegment> records;
  std::uint32_t read = 0;
  std::uint64_t piecesTaken = 0;
  std::uint64_t pointsKept = 0;
  bool textEnded = false;
  bool overAllowance = false;
  // No more records than the allowance can hold are given room.
  const auto affordable = [&text, announced] {
    const std::uint64_t most = HostBytesAllowed(text.FileBytes()) / kHostBytesPerRecord;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(announced, most));
  };
  if (announced > 0 && records.Resize(text.FirstCapacity(affordable()), 0)) {
    // Records beyond the announced count are not read.
    while (read < announced) {
      const std::uint64_t allowed = HostBytesAllowed(text.FileBytes());
      if (HostBytesOf(read + std::uint64_t{1}, pointsKept) > allowed) {
        overAllowance = true;
        break;
      }
      if (read == records.capacity() && !records.Grow(affordable(), read)) {
        break;  // no memory for more records: the set ends here
      }
      HeaderFields fields{};
      if (!text.NextHeader(fields)) {
        if (!text.Next(begin, end)) {
          textEnded = true;
          break;
        }
        OnePassFieldCursor cursor(begin, end);
        fields.id = cursor.NextInteger();
        fields.minX = cursor.NextDecimal();
        fields.minY = cursor.NextDecimal();
        fields.maxX = cursor.NextDecimal();
        fields.maxY = cursor.NextDecimal();
        fields.pointCount = cursor.NextInteger();
      }
      LineSegment& record = records.items()[read];
      record.id = ClampToInt32(fields.id);
      record.minX = fields.minX;
      record.minY = fields.minY;
      record.maxX = fields.maxX;
      record.maxY = fields.maxY;
      record.pointCount = ClampToCount(fields.pointCount);
      const std::uint64_t mostPoints =
          (allowed - HostBytesOf(read + std::uint64_t{1}, pointsKept)) / kHostBytesPerPoint;
      piecesTaken += 1 + ReadPoints(text, record, mostPoints, overAllowance);
      if (overAllowance) {
        break;
      }
      pointsKept += record.pointCount;
      ++read;
    }
  }
  if (text.Failed()) {
    ReleaseRecords(records, read);
    return LineSetResult::kNotRead;
  }
  const std::uint32_t count = textEnded ? KeptWhenTextEnds(announced, piecesTaken) : read;
  // The empty records kept for a text that ended early count too.
  if (overAllowance || HostBytesOf(count, pointsKept) > HostBytesAllowed(text.FileBytes())) {
    ReleaseRecords(records, read);
    set.chunkSize = 0;
    return LineSetResult::kRefused;
  }
  if (!records.Resize(count, read)) {
    ReleaseRecords(records, read);
    return LineSetResult::kRead;
  }
  for (std::uint32_t r = read; r < count; ++r) {
    records.items()[r] = kEmptyRecord;
  }
  set.segmentCount = count;
  set.segments = records.Release();
  set.chunkSize = set.segmentCount / set.chunkCount;
  return LineSetResult::kRead;
}

void ReleaseLineSet(LineSet& set) {
  if (set.segments != nullptr) {
    for (std::uint32_t k = 0; k < set.segmentCount; ++k) {
      ReleaseGeoArray(set.segments[k].points, set.segments[k].pointCount);
    }
  }
  ReleaseGeoArray(set.segments, set.segmentCount);
  set.segmentCount = 0;
}
