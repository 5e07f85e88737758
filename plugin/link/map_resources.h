// The names by which the host loads, draws and frees the map's font and
// overlay image. The host is always handed these buffers themselves (the
// same addresses every time), never a copy or a handle.
#pragma once

#include <cstddef>

constexpr char kFontName[] = "FTTINY7.RAW";
constexpr char kOverlayName[] = "BEZL_W_10.PBM";

// Room for the name and its terminator, rounded up to a whole 4-byte word.
constexpr std::size_t kResourceNameBufferBytes = 16;
static_assert(sizeof kFontName <= kResourceNameBufferBytes && sizeof kOverlayName <= kResourceNameBufferBytes);

// All zero until FillResourceNames; nothing else writes them.
extern char FontNameBuffer[kResourceNameBufferBytes];
extern char OverlayNameBuffer[kResourceNameBufferBytes];

// Copies each name, with its terminating zero, into its buffer.
void FillFontName();
void FillOverlayName();
