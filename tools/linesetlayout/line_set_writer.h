// Writes a line set in a chosen chunk layout: the set header "polylines
// chunks threshold", then each piece in file order as a polyline numbered
// by its place, its box taken from its points and written to six decimals,
// and its points as the converter wrote them.
#pragma once

#include <cstdint>
#include <ostream>

#include "chunk_layout.h"
#include "converter_output.h"

namespace linesetlayout {

void WriteLineSet(const ConvertedSet& set, const ChunkLayout& layout, std::uint32_t threshold, std::ostream& out);

}  // namespace linesetlayout
