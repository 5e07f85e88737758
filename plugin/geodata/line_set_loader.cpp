// LineLayer::Load: the line-set file format as the loader reads it.
//
// Line 1, the set header: segmentCount, chunkCount, redrawThreshold
// (integers). Then per polyline a header (id; minX, minY, maxX, maxY in
// degrees; pointCount) followed by pointCount point lines (x = longitude,
// y = latitude, degrees). Field rules are in field_reader.h, line pieces in
// line_pieces.h; the converter's common form is read in one pass by one_pass_reader.h.
//
// The counts are not trusted: no record and no point is kept beyond the
// lines the rest of the file holds plus kTruncationAllowance, so a short
// file cannot make the layer allocate memory that its text does not back.
// Within that allowance a file that ends early behaves as written: missing
// points are (0.0, 0.0) and records the file does not reach are empty.
// The lines left are counted only as far as a count needs, so a file whose
// counts its text backs is walked once.
#include <cstddef>
#include <cstdint>

#include "geodata/field_reader.h"
#include "geodata/geo_alloc.h"
#include "geodata/line_layer.h"
#include "geodata/line_pieces.h"
#include "geodata/one_pass_reader.h"
#include "geodata/whole_file.h"

namespace {

// Lines a count may claim beyond those the file still holds: 1024 missing
// points cost 16 KiB, 1024 missing records 44 KiB.
constexpr std::size_t kTruncationAllowance = 1024;

// The text from the next piece on.
struct TextCursor {
  const char* position;
  const char* end;

  bool Next(const char*& pieceBegin, const char*& pieceEnd) {
    if (position == end) {
      return false;
    }
    pieceBegin = position;
    position = LinePieceEnd(position, end);
    pieceEnd = position;
    return true;
  }

  // The announced count, or the pieces left plus the allowance when that
  // is less.
  std::uint32_t CapToText(std::uint32_t announced) const {
    if (announced <= kTruncationAllowance) {
      return announced;
    }
    const std::size_t needed = announced - kTruncationAllowance;
    const std::size_t found = CountLinePiecesUpTo(position, end, needed);
    return found == needed ? announced : static_cast<std::uint32_t>(found + kTruncationAllowance);
  }
};

constexpr LineSegment kEmptyRecord{0, 0.0, 0.0, 0.0, 0.0, 0, nullptr};

// Reads the point lines of one polyline into `record`, whose pointCount is
// the number announced; keeps at most what the text backs.
void ReadPoints(TextCursor& text, LineSegment& record) {
  const std::uint32_t announced = record.pointCount;
  const std::uint32_t kept = text.CapToText(announced);
  record.pointCount = 0;
  record.points = AllocateGeoArray<GeoPoint>(kept);
  if (kept > 0 && record.points == nullptr) {
    // No memory for the points: the polyline stays empty, and its lines
    // are passed over so that the next header is read as one.
    for (std::uint32_t p = 0; p < announced && text.position != text.end; ++p) {
      text.position = LinePieceEnd(text.position, text.end);
    }
    return;
  }
  record.pointCount = kept;
  GeoPoint* const points = record.points;
  const char* position = text.position;
  const char* const end = text.end;
  std::uint32_t p = 0;
  for (; p < kept && position != end; ++p) {
    position = ReadPointLine(position, end, points[p].x, points[p].y);
  }
  for (; p < kept; ++p) {
    points[p] = GeoPoint{0.0, 0.0};
  }
  text.position = position;
}

}  // namespace

bool LineLayer::Load() {
  ClearVisible();
  ReleaseVisibleLines();
  ReleaseSegments();
  const bool read = ReadLineSet();
  AllocateVisibleLines();
  pointTexts_.Build(segments, segmentCount);
  blockBoxes_.Build(segments, segmentCount);
  return read;
}

bool LineLayer::ReadLineSet() {
  WholeFile file;
  if (file.Read(path) != WholeFile::Result::kRead) {
    return false;
  }
  TextCursor text{file.begin(), file.end()};
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!text.Next(begin, end)) {
    return true;
  }

  OnePassFieldCursor header(begin, end);
  const std::uint32_t count = text.CapToText(ClampToCount(header.NextInteger()));
  const std::uint32_t chunks = ClampToCount(header.NextInteger());
  chunkCount = chunks == 0 ? 1 : chunks;
  redrawThreshold = ClampToInt32(header.NextInteger());

  segments = AllocateGeoArray<LineSegment>(count);
  segmentCount = segments != nullptr ? count : 0;
  chunkSize = segmentCount / chunkCount;
  for (std::uint32_t r = 0; r < segmentCount; ++r) {
    segments[r] = kEmptyRecord;
  }

  // Records beyond segmentCount are not read.
  for (std::uint32_t r = 0; r < segmentCount && text.Next(begin, end); ++r) {
    LineSegment& record = segments[r];
    OnePassFieldCursor fields(begin, end);
    record.id = ClampToInt32(fields.NextInteger());
    record.minX = fields.NextDecimal();
    record.minY = fields.NextDecimal();
    record.maxX = fields.NextDecimal();
    record.maxY = fields.NextDecimal();
    record.pointCount = ClampToCount(fields.NextInteger());
    ReadPoints(text, record);
  }
  return true;
}
