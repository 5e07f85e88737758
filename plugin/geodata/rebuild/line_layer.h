// A line layer: one line-set file's polylines, and the visible set of
// clipped copies of those that meet the map's view box, rebuilt one chunk
// of polylines per step so that no frame scans the whole set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "geodata/line_set/geo_types.h"
#include "geodata/rebuild/block_boxes.h"
#include "geodata/rebuild/copy_arena.h"
#include "geodata/trace/kept_trace_texts.h"
#include "geodata/trace/point_texts.h"
#include "geodata/trace/trace_writer.h"
#include "link/host_abi.h"

// One clipped copy of a polyline. A point at (0.0, 0.0) marks a gap: no
// segment that ends there is drawn. `points` (null when pointCount is 0)
// belongs to the layer: the rebuild's arena holds the copies it clipped,
// and a polyline copied whole is its own copy, its points those of the
// line set. Neither is written after the step that enters it.
struct VisibleLine {
  std::int32_t pointCount;
  GeoPoint* points;
};

// Entries 0 to lineCount - 1 of `lines` are in use; `lines` has room for
// every polyline of the layer and is allocated once, when the file is read.
struct VisibleSet {
  std::int32_t lineCount;
  VisibleLine* lines;
};

class LineLayer {
 public:
  // Reads the file at `path` (copied; a path longer than the layer's buffer
  // is not opened) and sizes the visible set for its polylines. The trace
  // lines of every rebuild step go to `traceOutput` (not owned; it must
  // outlive the layer).
  explicit LineLayer(const char* path, std::FILE* traceOutput = stdout);
  LineLayer(const LineLayer&) = delete;
  LineLayer& operator=(const LineLayer&) = delete;
  virtual ~LineLayer();

  // One step of a rebuild for the box from lowCorner to highCorner (degrees;
  // longitude is x, latitude is y). A rebuild starts with progress 0.0, which
  // empties the visible set; each further step is given what the step before
  // returned, and the rebuild is complete when a step returns chunkCount.
  double RebuildStep(host_abi::OwnPosition lowCorner, host_abi::OwnPosition highCorner, double progress);

  // Appends the visible polylines of chunk `progress`; the chunk given
  // chunkCount - 1 runs to the end of the polylines, so that none is left
  // outside every chunk. Called by RebuildStep only.
  double ScanChunk(host_abi::OwnPosition lowCorner, host_abi::OwnPosition highCorner, double progress);

  // Releases every copy and empties the visible set; `lines` stays.
  void ClearVisible();

  // Where the trace lines of the next steps go (not owned).
  void SetTraceOutput(std::FILE* traceOutput) { trace_.SetStream(traceOutput); }

  // Whether visible line k (below visible.lineCount) is plain: at least two
  // points and no gap marker among them. Every point of a plain line lies in
  // GapFreeBounds().
  bool VisibleLineIsPlain(std::int32_t k) const { return visibleNotPlain_[k] == 0; }
  // The same for every visible line, for a drawing loop that walks them in
  // step: entry k is 0 when line k is plain.
  const std::uint8_t* VisibleLinesNotPlain() const { return visibleNotPlain_; }
  // A box holding the view boxes of every scan that entered the visible
  // lines; empty when the set is.
  const GeoBox& GapFreeBounds() const { return gapFreeBounds_; }

  // Reads the layer's file with ReadLineSet (line_set.h), replacing the
  // polylines the layer held, and sizes the visible set and the rebuild's
  // tables for them. True when the file could be opened and read, whatever
  // it holds; a set that ReadLineSet refuses leaves the layer empty and
  // writes one line saying so to the trace's stream. Called by the
  // constructor.
  bool Load();

  // The layer's record as the display reads it; the fields stay public
  // because the display reads them by these names.
  std::uint32_t segmentCount;    // polylines in `segments`: from the file, else 0
  LineSegment* segments;         // the line set, owned; none without a file
  VisibleSet visible;            // the clipped lines the display draws, owned
  double progress;               // what the last RebuildStep returned
  std::uint32_t chunkSize;       // polylines a chunk: from the file, else 500
  std::uint32_t chunkCount;      // chunks a full rebuild takes: from the file, else 1
  std::int32_t redrawThreshold;  // movement in arc-seconds that rebuilds; only the coast's is read
  std::uint32_t startIndex;      // index of the first polyline of the chunk last scanned
  bool loaded;                   // Load's result: whether the file could be opened

  // The file this layer reads, relative to the host's current directory.
  static constexpr std::size_t kPathBytes = 4096;
  char path[kPathBytes];

 private:
  void ReleaseSegments();
  // Room for the trace text of the polylines copied whole (KeptTraceTexts),
  // no more than all of them take.
  void BuildKeptTexts();
  void ReleaseVisibleLines();
  // Gives `lines` room for segmentCount entries; without memory for it the
  // layer gives up its polylines, so that it stays consistent and empty.
  void AllocateVisibleLines();
  // Appends the copy of `source` clipped to the box, edge by edge, into
  // the visible set, which has room for it. Its trace lines go to `trace`;
  // `texts` are its packed texts (PointTexts::OfClipped).
  void AppendClippedCopy(const LineSegment& source, PolylineTexts texts, double xmin, double ymin, double xmax,
                         double ymax, ClipTraceWriter& trace);
  // Writes the trace lines of polyline k, copied whole with the texts
  // `whole`, which has no text kept: assembled where it is kept when the
  // block has room for them, else into the writer.
  void WriteWholeTrace(std::uint32_t k, const LineSegment& s, PolylineTexts whole);
  // Enters a copy of `pointCount` points into the visible set, which has
  // room for it.
  void AddVisible(GeoPoint* copy, std::uint32_t pointCount, bool mayHaveGaps);

  // Entries that `visible.lines` has room for; equal to segmentCount after
  // loading.
  std::uint32_t visibleCapacity_;
  // For each entry of `visible.lines`, 1 when it has fewer than two points
  // or may hold the gap marker.
  std::uint8_t* visibleNotPlain_ = nullptr;
  GeoBox gapFreeBounds_;
  // The trace's texts of the polylines that can be copied whole, with the
  // note of which those are.
  PointTexts pointTexts_;
  // The trace text of polylines copied whole, from one rebuild to the next.
  KeptTraceTexts keptTexts_;
  // The box of each run of polylines, for passing over runs out of view.
  BlockBoxes blockBoxes_;
  // The points of the copies in the visible set, from the step given 0.0
  // that emptied it until the next one (or the destructor).
  CopyArena copies_;
  // The trace lines of a step, gathered in the writer's block (made with
  // the layer, on the heap) and written before the step returns.
  ClipTraceWriter trace_;
};
