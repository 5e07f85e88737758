// Marks for callgrind's --instr-atstart=no, around the one case a probe
// counts; without valgrind's headers they are empty, and the probes still
// run and time their cases.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
