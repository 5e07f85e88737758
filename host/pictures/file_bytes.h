// Writes a whole file the way every output of the stand-in is written: an
// empty string when every byte reached the file and it closed cleanly,
// else "cannot write PATH". A full disk often shows only when the file is
// closed, so the close is checked too.
#pragma once

#include <cstddef>
#include <string>

namespace tolvern_host {

std::string WriteFileBytes(const std::string& path, const void* data, std::size_t size);

}  // namespace tolvern_host
