/*
 * Prompts and waits only when standard input is a terminal, reading through the end of the line.
 */
#include "console_pause.h"

#include <unistd.h>

#include <cstdio>

namespace linesetconv {

void WaitForKeyIfInteractive() {
  if (isatty(STDIN_FILENO) == 0) {
    return;
  }
  std::fputs("Press Enter to continue . . .", stderr);
  std::fflush(stderr);
  int c = 0;
  // End of input also ends the wait, or the loop would never finish.
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

}  // namespace linesetconv
