// Whether a host canvas record describes pixel memory that can be written.
#pragma once

#include "canvas/canvas.h"

// True when `pixels` is set, the image has at least one pixel, each row
// holds its `width` pixels (`pitch` >= `width`), and the `pitch` x `height`
// words the record claims fit in the address space without wrapping.
// Everything that writes pixels for a caller that cannot vouch for the
// record tests this first and leaves any other canvas alone; within a usable
// canvas every index y * pitch + x of a pixel inside the image fits in 32 bits.
bool CanvasIsUsable(const Canvas& canvas);

// Words the record claims, pitch x height; only meaningful for a usable canvas.
std::size_t CanvasWordCount(const Canvas& canvas);
