/*
 * Matches the two option words exactly, case included; other text leaves mode as it was and
 * returns false.
 */
#include "hostile/standard_output.h"

namespace tolvern_host::hostile {

bool ParseStandardOutputMode(const std::string& text, StandardOutputMode& mode) {
  if (text == "closed") {
    mode = StandardOutputMode::Closed;
  } else if (text == "full-pipe") {
    mode = StandardOutputMode::FullPipe;
  } else {
    return false;
  }
  return true;
}

}  // namespace tolvern_host::hostile
