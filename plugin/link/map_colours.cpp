/*
 * Sets the map's four colours to fixed values, so calling it again changes nothing.
 */
#include "link/map_colours.h"

Colour SymbolColour;
Colour CrossColour;
Colour CoastColour;
Colour RiverColour;

void SetMapColours() {
  SymbolColour = PackColour(113, 151, 128);
  CrossColour = PackColour(255, 0, 0);
  CoastColour = PackColour(153, 102, 0);
  RiverColour = PackColour(0, 102, 153);
}
