// The linesetshape command: options, and one run of the shaping or of the
// antimeridian copies over one file.
#pragma once

#include <string>
#include <vector>

#include "line_shape.h"

namespace linesetshape {

constexpr int kShapeDone = 0;
constexpr int kShapeFailed = 1;  // an input that cannot be read, a stats file not written
constexpr int kShapeUsage = 2;   // bad options

// Runs the command on `arguments` (without the program name): the shaped
// text goes to `out`, help to `help`, messages to `errors`.
int RunLineSetShape(const std::vector<std::string>& arguments, line_shape::TextSink& out, std::string& help,
                    std::string& errors);

}  // namespace linesetshape
