// LineLayer::Load: the line-set file format as the loader reads it.
//
// Line 1, the set header: segmentCount, chunkCount, redrawThreshold
// (integers). Then per polyline a header (id; minX, minY, maxX, maxY in
// degrees; pointCount) followed by pointCount point lines (x = longitude,
// y = latitude, degrees). Field rules are in field_reader.h, line pieces in
// line_pieces.h.
//
// The counts are not trusted: no record and no point is kept beyond the
// lines the rest of the file holds plus kTruncationAllowance, so a short
// file cannot make the layer allocate memory that its text does not back.
// Within that allowance a file that ends early behaves as written: missing
// points are (0.0, 0.0) and records the file does not reach are empty.
#include <cstddef>
#include <cstdint>

#include "geodata/field_reader.h"
#include "geodata/geo_alloc.h"
#include "geodata/line_layer.h"
#include "geodata/line_pieces.h"
#include "geodata/whole_file.h"

namespace {

// Lines a count may claim beyond those the file still holds: 1024 missing
// points cost 16 KiB, 1024 missing records 44 KiB.
constexpr std::size_t kTruncationAllowance = 1024;

std::uint32_t CapToText(std::uint32_t announced, std::size_t piecesLeft) {
  const std::size_t limit = piecesLeft + kTruncationAllowance;
  if (limit < announced) {
    return static_cast<std::uint32_t>(limit);
  }
  return announced;
}

constexpr LineSegment kEmptyRecord{0, 0.0, 0.0, 0.0, 0.0, 0, nullptr};

// Reads the point lines of one polyline into `record`, whose pointCount is
// the number announced; keeps at most what the text backs.
void ReadPoints(LinePieceReader& lines, LineSegment& record) {
  const std::uint32_t announced = record.pointCount;
  const std::uint32_t kept = CapToText(announced, lines.PiecesLeft());
  record.pointCount = 0;
  record.points = AllocateGeoArray<GeoPoint>(kept);
  const char* begin = nullptr;
  const char* end = nullptr;
  if (kept > 0 && record.points == nullptr) {
    // No memory for the points: the polyline stays empty, and its lines
    // are passed over so that the next header is read as one.
    for (std::uint32_t p = 0; p < announced && lines.Next(begin, end); ++p) {
    }
    return;
  }
  record.pointCount = kept;
  for (std::uint32_t p = 0; p < kept; ++p) {
    GeoPoint point{0.0, 0.0};
    if (lines.Next(begin, end)) {
      ReadTwoDecimals(begin, end, point.x, point.y);
    }
    record.points[p] = point;
  }
}

}  // namespace

bool LineLayer::Load() {
  ClearVisible();
  ReleaseVisibleLines();
  ReleaseSegments();
  const bool read = ReadLineSet();
  AllocateVisibleLines();
  return read;
}

bool LineLayer::ReadLineSet() {
  WholeFile file;
  if (file.Read(path) != WholeFile::Result::kRead) {
    return false;
  }
  LinePieceReader lines(file.begin(), file.end());
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!lines.Next(begin, end)) {
    return true;
  }

  FieldCursor header(begin, end);
  const std::uint32_t count = CapToText(ClampToCount(header.NextInteger()), lines.PiecesLeft());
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
  for (std::uint32_t r = 0; r < segmentCount && lines.Next(begin, end); ++r) {
    LineSegment& record = segments[r];
    FieldCursor fields(begin, end);
    record.id = ClampToInt32(fields.NextInteger());
    record.minX = fields.NextDecimal();
    record.minY = fields.NextDecimal();
    record.maxX = fields.NextDecimal();
    record.maxY = fields.NextDecimal();
    record.pointCount = ClampToCount(fields.NextInteger());
    ReadPoints(lines, record);
  }
  return true;
}
