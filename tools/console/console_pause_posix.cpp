/*
 * Asks and waits through standard input, with the prompt on standard error.
 */
#include <unistd.h>

#include <cstdio>

#include "console_pause.h"

namespace console {

ConsoleFacts CurrentConsoleFacts() {
  ConsoleFacts facts;
  // attachedProcesses stays 0, so this test alone decides.
  facts.inputIsConsole = isatty(STDIN_FILENO) != 0;
  return facts;
}

void WaitForKeyIfInteractive() {
  if (!ShouldWaitForKey(CurrentConsoleFacts())) {
    return;
  }
  std::fputs("Press Enter to continue . . .", stderr);
  std::fflush(stderr);
  int c = 0;
  // Takes the whole line; end of input also ends the wait.
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

}  // namespace console
