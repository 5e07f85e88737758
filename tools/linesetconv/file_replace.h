// Gives a finished file its final name.
#pragma once

#include <string>

namespace linesetconv {

// Renames the file `from` to `to`, replacing a file named `to`. On failure
// returns false and says why in `reason`; `from` is then left in place.
bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason);

}  // namespace linesetconv
