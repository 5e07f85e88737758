#include "geodata/geo_types.h"
