// The one read of a line-set file's bytes, a seam of its own: the plug-in
// links platform_read.cpp, the platform's read, and a test program may link
// its own definition instead, to give the readers short reads as a network
// share or a FUSE file system does. platform_read.cpp defines nothing else.
#pragma once

#include <cstddef>

// Bytes read from the open file into `into` (at most `room`, above 0); 0 at
// the end of the file, negative on an error. A read may return fewer bytes
// than asked for anywhere in the file.
#ifdef _WIN32
long long ReadPlatformFile(void* handle, char* into, std::size_t room);
#else
long long ReadPlatformFile(int descriptor, char* into, std::size_t room);
#endif
