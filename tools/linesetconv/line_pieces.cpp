/*
 * Measures pieces by the shared line-set cut, capped at kPieceMaxBytes.
 */
#include "line_pieces.h"

#include "geodata/line_set/line_piece_cut.h"

namespace linesetconv {

// A 1500-byte line gives 1023, then 477.
std::size_t PieceLength(std::string_view rest) { return LinePieceLength(rest.data(), rest.size(), kPieceMaxBytes); }

}  // namespace linesetconv
