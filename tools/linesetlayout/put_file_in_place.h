// Puts a complete file in the place of another, in one step where the
// system can: a reader sees the old file or the new one, never a part.
#pragma once

#include <string>

// Renames `from` to `to`, replacing `to` if it exists.
bool PutFileInPlace(const std::string& from, const std::string& to);
