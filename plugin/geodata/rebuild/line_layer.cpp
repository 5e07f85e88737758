#include "geodata/rebuild/line_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geodata/line_set/geo_alloc.h"
#include "geodata/line_set/line_set.h"
#include "geodata/rebuild/box_meets_view.h"
#include "geodata/rebuild/segment_clip.h"
#include "geodata/trace/first_pass.h"
#include "geodata/trace/trace_writer.h"

// What the host holds for a record and a point of the layer's set is no
// more than the line set's allowance counts (line_set.h): the record, its
// visible line and note, its packed texts' index and notes and a share of a
// block box; the point and its packed texts.
static_assert(sizeof(LineSegment) + sizeof(VisibleLine) + 1 + sizeof(std::size_t) + 2 + 1 <= kHostBytesPerRecord);
static_assert(sizeof(GeoPoint) + sizeof(PackedPoint) + sizeof(PackedFixed2) <= kHostBytesPerPoint);

LineLayer::LineLayer(const char* layerPath, std::FILE* traceOutput)
    : segmentCount(0),
      segments(nullptr),
      visible{0, nullptr},
      progress(0.0),
      chunkSize(500),
      chunkCount(1),
      redrawThreshold(30),
      startIndex(0),
      loaded(false),
      path{},
      visibleCapacity_(0),
      trace_(traceOutput) {
  // A path that does not fit stays empty, which no file answers to.
  if (layerPath != nullptr && std::strlen(layerPath) < kPathBytes) {
    std::strcpy(path, layerPath);
  }
  loaded = Load();
}

LineLayer::~LineLayer() {
  ReleaseSegments();
  ClearVisible();
  ReleaseVisibleLines();
}

bool LineLayer::Load() {
  ClearVisible();
  ReleaseVisibleLines();
  ReleaseSegments();
  LineSet set{segmentCount, segments, chunkCount, chunkSize, redrawThreshold};
  const LineSetResult read = ReadLineSet(path, set);
  if (read == LineSetResult::kRefused) {
    // The one line the loader writes: the map stays empty for a reason the
    // user can read.
    std::fprintf(trace_.stream(),
                 "%s: line set refused: its records would take more than %llu bytes of memory for each byte of the "
                 "file (lines mostly blank, or fewer fields than they need); no line of it is shown\n",
                 path, static_cast<unsigned long long>(kHostBytesPerFileByte));
  }
  segmentCount = set.segmentCount;
  segments = set.segments;
  chunkCount = set.chunkCount;
  chunkSize = set.chunkSize;
  redrawThreshold = set.redrawThreshold;
  AllocateVisibleLines();
  pointTexts_.Build(segments, segmentCount);
  BuildKeptTexts();
  blockBoxes_.Build(segments, segmentCount);
  return read != LineSetResult::kNotRead;
}

void LineLayer::BuildKeptTexts() {
  // Room for the lines of every polyline that can be copied whole, counted
  // at their longest as AssembleWholeLines counts them, and a line with a
  // slope without a packed text; up to the most the texts keep.
  constexpr std::size_t most = KeptTraceTexts::kMostBytes;
  constexpr std::size_t line = ClipTraceWriter::kPackedLineMaxChars;
  std::size_t wanted = kClipTraceMaxChars + kPackedFixed2StoredBytes;
  for (std::uint32_t k = 0; k < segmentCount && wanted < most; ++k) {
    const std::uint32_t n = segments[k].pointCount;
    if (n >= 2 && pointTexts_.Of(k).points != nullptr) {
      wanted += n - 1 < most / line ? (n - 1) * line : most;
    }
  }
  keptTexts_.Build(segmentCount, std::min(wanted, most));
}

void LineLayer::ReleaseSegments() {
  keptTexts_.Release();
  pointTexts_.Release();
  blockBoxes_.Release();
  LineSet set{segmentCount, segments, chunkCount, chunkSize, redrawThreshold};
  ReleaseLineSet(set);
  segments = nullptr;
  segmentCount = 0;
}

void LineLayer::ReleaseVisibleLines() {
  ReleaseGeoArray(visible.lines, visibleCapacity_);
  ReleaseGeoArray(visibleNotPlain_, visibleCapacity_);
  visibleCapacity_ = 0;
}

void LineLayer::AllocateVisibleLines() {
  visible.lineCount = 0;
  visible.lines = AllocateGeoArray<VisibleLine>(segmentCount);
  visibleNotPlain_ = AllocateGeoArray<std::uint8_t>(segmentCount);
  if (segmentCount > 0 && (visible.lines == nullptr || visibleNotPlain_ == nullptr)) {
    ReleaseGeoArray(visible.lines, segmentCount);
    ReleaseGeoArray(visibleNotPlain_, segmentCount);
    ReleaseSegments();
    chunkSize = 0;
  }
  visibleCapacity_ = segmentCount;
}

void LineLayer::ClearVisible() {
  // Every copy's points lie in the arena, which gives them back at once.
  for (std::int32_t k = 0; k < visible.lineCount; ++k) {
    visible.lines[k].points = nullptr;
  }
  copies_.ReleaseAll();
  visible.lineCount = 0;
  gapFreeBounds_ = GeoBox{};
}

double LineLayer::RebuildStep(host_abi::OwnPosition lowCorner, host_abi::OwnPosition highCorner, double stepProgress) {
  if (stepProgress == 0.0) {
    ClearVisible();
    keptTexts_.StartRebuild();
  }
  const double next = ScanChunk(lowCorner, highCorner, stepProgress);
  progress = next;
  return next;
}

double LineLayer::ScanChunk(host_abi::OwnPosition lowCorner, host_abi::OwnPosition highCorner, double stepProgress) {
  const double xmin = lowCorner.longitude;
  const double ymin = lowCorner.latitude;
  const double xmax = highCorner.longitude;
  const double ymax = highCorner.latitude;

  const double size = static_cast<double>(chunkSize);
  // Truncated toward zero; a progress outside the calling rule (negative,
  // not a number, far beyond the set) is kept within the polylines.
  double first = size * stepProgress;
  if (!(first > 0.0)) {
    first = 0.0;
  }
  startIndex = first < static_cast<double>(segmentCount) ? static_cast<std::uint32_t>(first) : segmentCount;

  const double chunkEnd = (stepProgress + 1.0) * size;
  // The last chunk of a rebuild also takes the polylines that the division
  // of segmentCount by chunkCount left over.
  const bool runsToEnd = stepProgress + 1.0 == static_cast<double>(chunkCount);
  // The first index at or beyond chunkEnd, where the chunk stops before the
  // end of the polylines (never when chunkEnd is not a number).
  std::uint32_t stop = segmentCount;
  bool stopsEarly = false;
  if (!runsToEnd && chunkEnd < static_cast<double>(segmentCount)) {
    const double firstBeyond = std::ceil(chunkEnd);
    stop = firstBeyond > 0.0 ? static_cast<std::uint32_t>(firstBeyond) : 0;
    stopsEarly = true;
  }
  const std::int32_t linesBefore = visible.lineCount;
  bool full = false;
  for (std::uint32_t i = startIndex; i < stop && !full;) {
    // A run of polylines whose box the view box does not meet is passed
    // over as a whole.
    const std::uint32_t block = i / BlockBoxes::kPolylinesPerBlock;
    const std::uint64_t blockEnd = std::uint64_t{block + 1} * BlockBoxes::kPolylinesPerBlock;
    const std::uint32_t runEnd = blockEnd < stop ? static_cast<std::uint32_t>(blockEnd) : stop;
    if (!blockBoxes_.MayMeet(block, xmin, ymin, xmax, ymax)) {
      i = runEnd;
      continue;
    }
    for (; i < runEnd; ++i) {
      const LineSegment& s = segments[i];
      if (!BoxMeetsView(s.minX, s.minY, s.maxX, s.maxY, xmin, ymin, xmax, ymax)) {
        continue;
      }
      // A caller that breaks the calling rule (a chunk scanned twice
      // without a step given 0.0) finds the set full rather than memory
      // overrun.
      if (static_cast<std::uint32_t>(visible.lineCount) >= visibleCapacity_) {
        full = true;
        break;
      }
      // At the wider ranges most polylines in view lie wholly inside it,
      // and most of those can be copied whole: every edge is accepted in
      // the clipper's first pass, unmoved, so the copy is the source
      // itself, and each edge writes its one trace line from the packed
      // texts.
      // Only such a polyline has a kept text, so one found settles it.
      const bool boxInside = xmin <= s.minX && s.maxX <= xmax && ymin <= s.minY && s.maxY <= ymax;
      if (boxInside) {
        const KeptTraceTexts::Text kept = keptTexts_.Use(i);
        if (kept.bytes != nullptr) {
          trace_.Text(kept.bytes, kept.size);
          AddVisible(s.points, s.pointCount, false);
          continue;
        }
        const PolylineTexts whole = pointTexts_.Of(i);
        if (whole.points != nullptr) {
          WriteWholeTrace(i, s, whole);
          AddVisible(s.points, s.pointCount, false);
          continue;
        }
      }
      AppendClippedCopy(s, pointTexts_.OfClipped(i), xmin, ymin, xmax, ymax, trace_);
    }
  }
  // The chunk's trace lines reach the stream before the step returns.
  trace_.Flush();
  // Every point of a copy without gaps lies in the box of its scan.
  if (visible.lineCount > linesBefore) {
    gapFreeBounds_.xmin = std::min(gapFreeBounds_.xmin, xmin);
    gapFreeBounds_.ymin = std::min(gapFreeBounds_.ymin, ymin);
    gapFreeBounds_.xmax = std::max(gapFreeBounds_.xmax, xmax);
    gapFreeBounds_.ymax = std::max(gapFreeBounds_.ymax, ymax);
  }
  if (stopsEarly && startIndex < segmentCount) {
    return stepProgress + 1.0;
  }
  return static_cast<double>(chunkCount);
}

void LineLayer::WriteWholeTrace(std::uint32_t k, const LineSegment& s, PolylineTexts whole) {
  const std::uint32_t n = s.pointCount;
  char* const room = keptTexts_.Room();
  if (n >= 2 && room != nullptr) {
    char* const end =
        ClipTraceWriter::AssembleWholeLines(whole.points, whole.slopes, s.points, n, room, keptTexts_.End());
    if (end != nullptr) {
      keptTexts_.Keep(k, end);
      trace_.Text(room, static_cast<std::size_t>(end - room));
      return;
    }
    keptTexts_.MarkFull();
  }
  trace_.PackedLines(whole.points, whole.slopes, s.points, n);
}

void LineLayer::AppendClippedCopy(const LineSegment& source, PolylineTexts texts, double xmin, double ymin, double xmax,
                                  double ymax, ClipTraceWriter& trace) {
  const std::uint32_t n = source.pointCount;
  GeoPoint* copy = copies_.Take(n);
  if (n > 0 && copy == nullptr) {
    return;  // without memory for the copy the polyline is left out of this rebuild
  }
  // No edge writes the one slot of a one-point copy; it holds the point,
  // so that no slot of a copy is ever left undefined.
  if (n == 1) {
    copy[0] = source.points[0];
  }
  // Each source point is coded once: slot j + 1 is copied afresh from the
  // source for the next edge, so its code is still that of the source.
  const GeoPoint* const points = source.points;
  OutCode code = n > 1 ? ComputeOutCode(points[0], xmin, ymin, xmax, ymax) : OutCode{0};
  std::uint32_t j = 0;
  while (j + 1 < n) {
    if (texts.points != nullptr && HasPackedTexts(texts.points[j])) {
      // Most edges of a rebuild: wholly inside, or beside the box on one
      // side, which the clipper's first pass decides without moving a
      // point. A run of such edges between points with packed texts has
      // its copies set here and its trace lines written at once from the
      // texts, as a polyline copied whole has.
      std::uint32_t end = j;
      while (end + 1 < n && HasPackedTexts(texts.points[end + 1])) {
        const OutCode toCode = ComputeOutCode(points[end + 1], xmin, ymin, xmax, ymax);
        const FirstPass first = FirstPassOf(points[end], points[end + 1], code, toCode);
        if (first == FirstPass::kUndecided) {
          break;
        }
        const bool inside = first == FirstPass::kAccepted;
        copy[end] = inside ? points[end] : GeoPoint{0.0, 0.0};
        copy[end + 1] = inside ? points[end + 1] : GeoPoint{0.0, 0.0};
        code = toCode;
        ++end;
      }
      if (end > j) {
        trace.PackedLines(texts.points + j, texts.slopes + j, points + j, end - j + 1);
        j = end;
        continue;
      }
    }
    // An edge the later passes settle, or one with a point without packed
    // texts.
    const GeoPoint from = points[j];
    const GeoPoint to = points[j + 1];
    const OutCode nextCode = ComputeOutCode(to, xmin, ymin, xmax, ymax);
    const FirstPass first = FirstPassOf(from, to, code, nextCode);
    if (first != FirstPass::kUndecided) {
      trace.Line(from, to, FirstPassSlope(from, to));
      const bool inside = first == FirstPass::kAccepted;
      copy[j] = inside ? from : GeoPoint{0.0, 0.0};
      copy[j + 1] = inside ? to : GeoPoint{0.0, 0.0};
    } else {
      copy[j] = from;
      copy[j + 1] = to;
      if (!ClipSegmentWithCodes(copy[j], copy[j + 1], code, nextCode, xmin, ymin, xmax, ymax, trace)) {
        copy[j] = GeoPoint{0.0, 0.0};
        copy[j + 1] = GeoPoint{0.0, 0.0};
      }
    }
    code = nextCode;
    ++j;
  }
  bool mayHaveGaps = false;
  for (std::uint32_t k = 0; k < n; ++k) {
    mayHaveGaps |= IsGapMarker(copy[k]);
  }
  AddVisible(copy, n, mayHaveGaps);
}

void LineLayer::AddVisible(GeoPoint* copy, std::uint32_t pointCount, bool mayHaveGaps) {
  VisibleLine& entry = visible.lines[visible.lineCount];
  // Point blocks are below 2^28 entries on a 32-bit host, so the count fits.
  entry.pointCount = static_cast<std::int32_t>(pointCount);
  entry.points = copy;
  visibleNotPlain_[visible.lineCount] = mayHaveGaps || pointCount < 2 ? 1 : 0;
  ++visible.lineCount;
}
