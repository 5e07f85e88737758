// The chunk layout of one line set: how many chunks, and which polyline
// goes where, chosen from what a rebuild step costs in view (rebuild_cost.h).
//
// The plug-in scans chunk k as the polylines k*size .. (k+1)*size - 1 of the
// file, so the count of polylines is evened out to a multiple of the chunk
// count by cutting a few of them in two (at their middle point, the halves
// sharing it, or at an inserted midpoint for a two-point polyline): only
// polylines within +-180 degrees of longitude, so that the copies written
// beyond the antimeridian, and every polyline reaching past it, stay whole
// and within the views' reach. With
// more than one chunk the polylines are interleaved: ranked in spatial order
// (by the one-degree cell of their box's centre, row by row from the
// south-west) and dealt out in turn, rank r to chunk r mod chunks. Each
// chunk then holds an even share of every area, so a partial rebuild shows
// a thinned map everywhere rather than a missing region, and every step
// costs about its share of the whole. The estimate takes each piece's chunk
// from the place it is written to, so it describes the file written; a
// piece counts for the cells of the whole polyline it was cut from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "polyline_record.h"
#include "rebuild_cost.h"

namespace linesetlayout {

struct LayoutRequest {
  double frameBudgetMs = 0.0;   // above 0
  std::string frameBudgetText;  // as given, for messages
  std::uint32_t chunks = 0;     // 0: the fewest within the budget
};

// Part of one polyline of the input: all of it, or the half before or after
// its cut.
enum class PieceHalf : std::uint8_t { kWhole, kFirst, kSecond };

struct Piece {
  std::uint32_t polyline;  // index in the input
  PieceHalf half;
  std::uint32_t edges;
};

struct TriedCount {
  std::uint32_t chunks;
  double worstNs;
};

struct ChunkLayout {
  std::uint32_t chunks = 1;
  std::uint32_t chunkSize = 0;
  std::vector<Piece> pieces;        // in file order
  StepEstimate worst;               // the estimate of the layout chosen
  StepEstimate oneChunk;            // the estimate of the whole set in one chunk
  std::uint64_t oneChunkLines = 0;  // polylines and edges in view at its worst cell
  std::uint64_t oneChunkEdges = 0;
  std::vector<TriedCount> tried;  // the counts the search estimated, in order
  bool meetsNoBudget = false;     // no count fitted: one polyline per chunk
};

// The rank of each polyline in spatial order: by the one-degree cell of its
// box's centre, row by row from the south-west, input order within a cell.
std::vector<std::uint32_t> SpatialRanks(const std::vector<PolylineRecord>& polylines);

// The pieces for `chunks` chunks, in file order: the first (chunks -
// polylines mod chunks) mod chunks polylines within +-180 degrees of
// longitude of three or more points are cut in two, then two-point ones if
// there are not enough; pieces are dealt out by rank, and the halves of a
// cut polyline take adjacent ranks. False when too few polylines can be
// cut.
bool LayOutPieces(const std::vector<PolylineRecord>& polylines, const std::vector<std::uint32_t>& ranks,
                  std::uint32_t chunks, std::vector<Piece>& pieces);

// Chooses the layout: `request.chunks` if given (at most one per polyline),
// else the fewest chunks whose estimated slowest step fits the budget. On a
// budget that no layout can meet, false with `error` saying why and what to
// change.
bool ChooseChunkLayout(const std::vector<PolylineRecord>& polylines, const RebuildCostModel& model,
                       const LayoutRequest& request, ChunkLayout& layout, std::string& error);

// Nanoseconds as milliseconds to four significant digits, without an
// exponent, as a budget is given: a few nanoseconds of step beside ten
// milliseconds of release read 0.000023, not 2.3e-05.
std::string MillisecondsText(double ns);

}  // namespace linesetlayout
