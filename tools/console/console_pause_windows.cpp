#include <conio.h>
#include <windows.h>

#include <cstdio>

#include "console_pause.h"

namespace console {

ConsoleFacts CurrentConsoleFacts() {
  ConsoleFacts facts;
  // _isatty is also true for the NUL device; only a console has a mode.
  DWORD mode = 0;
  facts.inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  // Room for two is enough to tell one process from several; the call
  // gives the whole count either way, or 0 when it fails.
  DWORD processes[2] = {};
  facts.attachedProcesses = static_cast<unsigned>(GetConsoleProcessList(processes, 2));
  return facts;
}

void WaitForKeyIfInteractive() {
  if (!ShouldWaitForKey(CurrentConsoleFacts())) {
    return;
  }
  std::fputs("Press any key to continue . . .", stderr);
  std::fflush(stderr);
  _getch();
  std::fputs("\n", stderr);
}

}  // namespace console
