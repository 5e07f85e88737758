// The line-set readers' reads as a test sets them: a program that compiles
// capped_read_probe.cpp into itself (not through a library, so that it is
// linked in place of the plug-in's platform_read.cpp) can cap every read at
// a number of bytes, as a network share or a FUSE file system returns
// short reads anywhere in a file.
#pragma once

#include <cstddef>

namespace tolvern_test {

// Every later read returns at most `bytes` (0: as many as the system gives).
void CapLineSetReads(std::size_t bytes);

// Reads made since the program started.
std::size_t LineSetReads();

}  // namespace tolvern_test
