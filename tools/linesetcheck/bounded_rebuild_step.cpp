/*
 * Cuts a layout of many empty chunks down to three before the search for the slowest step, then
 * turns the chunk found back into the file's own number, so the search does not grow with the
 * header's chunk count.
 */
#include "bounded_rebuild_step.h"

namespace {

constexpr std::uint32_t kEmptyLayoutChunks = 3;

bool EmptyChunksAlike(const LineSetFigures& figures) {
  return figures.chunkSize == 0 && figures.chunkCount > kEmptyLayoutChunks;
}

}  // namespace

LineSetFigures FiguresForModel(const LineSetFigures& figures) {
  LineSetFigures reduced = figures;
  if (EmptyChunksAlike(figures)) {
    reduced.chunkCount = kEmptyLayoutChunks;
  }
  return reduced;
}

std::uint32_t ChunkOfFile(std::uint32_t modelChunk, const LineSetFigures& figures) {
  // With a chunkCount of 1000, model chunk 2 becomes 999; 0 and 1 stay.
  if (EmptyChunksAlike(figures) && modelChunk == kEmptyLayoutChunks - 1) {
    return figures.chunkCount - 1;
  }
  return modelChunk;
}

RebuildStep FindSlowestRebuildStepOf(const LineSetCheck& check, const RebuildCostModel& model) {
  RebuildStep step = FindSlowestRebuildStep(check.polylines, FiguresForModel(check.figures), model);
  step.chunk = ChunkOfFile(step.chunk, check.figures);
  return step;
}
