/*
 * Fills the two name buffers in place: 12 and 14 bytes, terminators included, of 16 each.
 */
#include "link/map_resources.h"

#include <cstring>

char FontNameBuffer[kResourceNameBufferBytes];
char OverlayNameBuffer[kResourceNameBufferBytes];

void FillFontName() { std::memcpy(FontNameBuffer, kFontName, sizeof kFontName); }

void FillOverlayName() { std::memcpy(OverlayNameBuffer, kOverlayName, sizeof kOverlayName); }
