// Standard output as hosts without a console leave it: a GUI program has no
// valid stream there, and a launcher may hand over a pipe it never reads.
// The plug-in writes its trace lines to standard output, so both reach it.
#pragma once

#include <cstddef>
#include <string>

namespace tolvern_host::hostile {

enum class StandardOutputMode {
  Unchanged,
  // Writes fail at once (a bad descriptor). The descriptor number stays
  // taken by a read-only handle of the null device, as the C runtime of a
  // program without a console keeps it, so that no file the host opens later
  // receives what the plug-in writes.
  Closed,
  // A pipe whose buffer is filled up front and whose reading end is kept
  // open and never read: the first write that reaches it blocks.
  FullPipe,
};

// "closed" or "full-pipe"; false on anything else.
bool ParseStandardOutputMode(const std::string& text, StandardOutputMode& mode);

// Puts the process's standard output in that state for the rest of the
// process (what stdio had buffered is flushed first). Returns an empty
// string, or why it could not; `pipeBytes` receives the bytes the pipe took
// before it was full.
std::string SetStandardOutput(StandardOutputMode mode, std::size_t& pipeBytes);

}  // namespace tolvern_host::hostile
