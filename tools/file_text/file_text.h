// The whole of a file, read at once, for tools whose inputs fit in memory.
#pragma once

#include <string>

namespace file_text {

// The bytes of the file at `path`, unchanged (no line-end translation), in
// `text`. False, with `text` untouched, when the file cannot be opened or
// read to its end.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace file_text
