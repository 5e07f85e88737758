// What the slowest rebuild step of a line set costs: the chunk layout of
// the layer, and the work of one step over the worst view box.
//
// A step scans one chunk: a box test for every polyline of the chunk, then
// a clip (with its trace line) for every edge of each polyline whose box
// meets the view box. A narrower range has a smaller view box, which meets
// no box the wider one misses, so the widest range is the worst case.
#pragma once

#include <cstdint>
#include <vector>

#include "line_set_check.h"

// Nanoseconds per unit of work, measured on the plug-in's rebuild.
struct RebuildCostModel {
  double boxTestNs = 0.0;
  double clippedEdgeNs = 0.0;
  double frameBudgetMs = 0.0;  // 0 when the model names none
};

// The widest range of the map and how far its view box reaches from the
// centre on each axis: 0.8 x rangeFactor degrees, not wrapped at 180.
constexpr double kWidestRangeFactor = 5.0;
constexpr double kViewReachDegrees = 0.8 * kWidestRangeFactor;

// Centres of the grid of views lie this far apart at the finest; the grid
// is made coarser when chunks x centres would exceed kMostGridVisits.
constexpr double kFinestGridStepDegrees = 0.25;
constexpr double kMostGridVisits = 64.0e6;

// The chunk whose step scans polyline `index`: chunk k holds the indices
// from k x chunkSize on, and the last chunk also the remainder of the
// division (all of them when chunkSize is 0).
std::uint32_t ChunkOf(std::uint32_t index, const LineSetFigures& figures);

// Polylines the step of `chunk` scans.
std::uint32_t ChunkPolylines(std::uint32_t chunk, const LineSetFigures& figures);

struct RebuildStep {
  bool found = false;  // false when the set has no polyline to scan
  std::uint32_t chunk = 0;
  double centreLongitude = 0.0;  // the view centre, degrees
  double centreLatitude = 0.0;
  std::uint64_t boxTests = 0;
  std::uint64_t clippedEdges = 0;
  double gridStepDegrees = 0.0;
};

// Clipped edges of the step of `chunk` with the view centred at the given
// degrees: the edges of every polyline of the chunk whose box passes the
// rebuild's strict box test.
std::uint64_t EdgesInView(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                          std::uint32_t chunk, double centreLongitude, double centreLatitude);

// Cost of a step in nanoseconds under `model`.
double StepCostNs(const RebuildCostModel& model, std::uint64_t boxTests, std::uint64_t clippedEdges);

// The step with the most work over a grid of view centres at the widest
// range, covering every centre from which a view meets a box. Without a
// model, box tests and clipped edges weigh the same.
RebuildStep FindSlowestRebuildStep(const std::vector<PolylineRecord>& polylines, const LineSetFigures& figures,
                                   const RebuildCostModel* model);
