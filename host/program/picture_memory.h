// What the animation and the contact sheet of a run hold in memory: both
// are made at the end of the flight from frames kept until then, so a long
// flight would run out of memory only after all of it was flown. A run
// whose pictures would take more than kPictureMemoryBytes is refused
// before the plug-in is loaded, with the --every or --sheet-every that
// would fit.
#pragma once

#include <cstdint>
#include <string>

#include "run_options.h"

namespace tolvern_host {

// The most the pictures of one run may take: a 32-bit program has 2 GiB of
// address space on Windows, and needs room for everything else as well.
constexpr std::uint64_t kPictureMemoryBytes = std::uint64_t{1} << 30;

// Estimates, in bytes, for frames of the map window's size and a contact
// sheet labelled in a font `glyphHeight` pixels high (0: no labels). A GIF
// keeps each frame (4 bytes a pixel) and codes it into a file held whole
// (at most 1.5 bytes a pixel, grown by doubling); a sheet keeps its frames
// and holds its own pixels about four times over while it is encoded as a
// PNG (words, bytes, filtered bytes, the compressed file).
std::uint64_t GifMemoryBytes(std::int64_t frames);
std::uint64_t ContactSheetMemoryBytes(std::int64_t panels, std::int32_t columns, std::int32_t glyphHeight);

// An empty string when the run's --gif and --contact-sheet fit in
// kPictureMemoryBytes, else a message naming the option, the estimate and
// what would fit. `glyphHeight` as above.
std::string CheckPictureMemory(const RunOptions& run, std::int32_t glyphHeight);

}  // namespace tolvern_host
