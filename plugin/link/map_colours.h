// The four colours of the map. They are 0 (black) from load until
// SetMapColours, which DLLInit calls; the frame reads them at each use.
#pragma once

#include "canvas/canvas.h"

extern Colour SymbolColour;  // caption, range rings, traffic boxes
extern Colour CrossColour;   // centre cross
extern Colour CoastColour;   // coastline segments
extern Colour RiverColour;   // river segments

void SetMapColours();
