// The rewrite of the stored input, in file order, for any consumer of the
// rewritten lines. A group header comes before its points in the output but
// carries their box and count, so each run of group lines and the points
// that follow it is walked twice: once to read the points, once to hand
// over the header and points. Points of a run are kept, parsed, in a cache
// of bounded size between the two walks; points beyond it are read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "decimal_text.h"
#include "group_bounds.h"
#include "line_kind.h"
#include "line_pieces.h"

namespace linesetconv {

struct ParsedPoint {
  DecimalValue x;
  DecimalValue y;
};

inline ParsedPoint ReadPoint(std::string_view piece) {
  const PointFields fields = SplitPointFields(piece);
  return {ReadDecimalValue(fields.x), ReadDecimalValue(fields.y)};
}

// Points kept between the two walks of a run: 32 Ki points, 1.25 MiB.
inline constexpr std::size_t kPointCacheCapacity = 32768;

// Hands each stored line to `sink`, rewritten, in file order:
//   bool Point(const Piece& line, const DecimalValue& x, const DecimalValue& y)
//   bool Header(const Piece& line, std::int32_t number, const Bounds& box, std::int32_t count)
//   void PointWithoutSeparator(const Piece& line)
// Blank lines are passed over. Point and Header return false to stop the
// walk, and then so does this function.
//
// The box of a group line with points is theirs. A group line without
// points carries count 0 and the box of the next group that has points, or
// zeros when no later group has any. Points above the first group line
// belong to no group. Group lines are numbered upwards from
// `firstGroupNumber` in file order. `cache` is scratch space.
template <class Sink>
bool RewriteStoredLines(std::string_view store, std::int32_t firstGroupNumber, std::vector<ParsedPoint>& cache,
                        Sink& sink) {
  PieceCursor cursor(store);
  PieceCursor runStart = cursor;
  Piece line{};
  bool atGroupLine = false;
  while (!atGroupLine) {
    runStart = cursor;
    if (!cursor.Next(line)) return true;
    switch (ClassifyLine(line.text)) {
      case LineKind::group:
        atGroupLine = true;
        break;
      case LineKind::point: {
        const ParsedPoint point = ReadPoint(line.text);
        if (!sink.Point(line, point.x, point.y)) return false;
        break;
      }
      case LineKind::pointWithoutSeparator:
        sink.PointWithoutSeparator(line);
        break;
      case LineKind::blank:
        break;
    }
  }

  std::int32_t groupNumber = firstGroupNumber;
  while (atGroupLine) {
    // First walk: the group lines that open the run, then the points up to
    // the next group line that follows a point, or the end.
    PieceCursor scan = runStart;
    PieceCursor runEnd = runStart;
    std::int32_t groupLinesInRun = 0;
    GroupBounds bounds;
    cache.clear();
    atGroupLine = false;
    while (true) {
      runEnd = scan;
      if (!scan.Next(line)) break;
      const LineKind kind = ClassifyLine(line.text);
      if (kind == LineKind::group) {
        if (bounds.Count() > 0) {
          atGroupLine = true;
          break;
        }
        ++groupLinesInRun;
      } else if (kind == LineKind::point) {
        const ParsedPoint point = ReadPoint(line.text);
        bounds.Add(point.x, point.y);
        if (cache.size() < kPointCacheCapacity) cache.push_back(point);
      }
    }
    const Bounds box = bounds.Count() > 0 ? bounds.Box() : Bounds{};

    // Second walk: the same lines, rewritten.
    PieceCursor emit = runStart;
    std::int32_t groupLinesSeen = 0;
    std::size_t pointIndex = 0;
    while (emit.Position() < runEnd.Position() && emit.Next(line)) {
      switch (ClassifyLine(line.text)) {
        case LineKind::group: {
          ++groupLinesSeen;
          const std::int32_t count = groupLinesSeen == groupLinesInRun ? bounds.Count() : 0;
          if (!sink.Header(line, groupNumber, box, count)) return false;
          ++groupNumber;
          break;
        }
        case LineKind::point: {
          const ParsedPoint point = pointIndex < cache.size() ? cache[pointIndex] : ReadPoint(line.text);
          ++pointIndex;
          if (!sink.Point(line, point.x, point.y)) return false;
          break;
        }
        case LineKind::pointWithoutSeparator:
          sink.PointWithoutSeparator(line);
          break;
        case LineKind::blank:
          break;
      }
    }
    runStart = runEnd;
  }
  return true;
}

}  // namespace linesetconv
