// The slowest rebuild step of a checked file, in time bounded by the file
// rather than by its header: a chunk count above the polyline count makes
// every chunk but the last an empty one, and those cost alike.
#pragma once

#include "line_set_check.h"
#include "rebuild_cost.h"

// FindSlowestRebuildStep over the file's records, with the empty chunks of
// a layout whose chunkSize is 0 taken as one: chunk 0, which releases the
// lines in view, chunk 1 standing for the others, and the last chunk,
// which holds every polyline. The chunk of the result is the file's own.
RebuildStep FindSlowestRebuildStepOf(const LineSetCheck& check, const RebuildCostModel& model);

// The figures the model is given for `figures`: the same, or with at most
// three chunks where every chunk but the last is empty.
LineSetFigures FiguresForModel(const LineSetFigures& figures);

// A chunk of FiguresForModel(figures) as the chunk of `figures` it stands for.
std::uint32_t ChunkOfFile(std::uint32_t modelChunk, const LineSetFigures& figures);
