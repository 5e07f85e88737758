// The range caption, "RANGE %03.0f NM", formatted without the C library's
// printf family so that the process locale cannot change it.
#pragma once

#include <cstddef>

// Writes "RANGE " + `value` as %03.0f would print it + " NM" into
// `buffer` (always zero-terminated, cut at bufferBytes - 1 characters like
// snprintf). The digits are those of the exact binary value, rounded half
// to even; NaN and infinities print as "nan", "inf" with their sign.
void FormatRangeCaption(double value, char* buffer, std::size_t bufferBytes);
