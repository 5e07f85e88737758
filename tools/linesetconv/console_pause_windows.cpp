#include "console_pause.h"

#include <conio.h>
#include <windows.h>

#include <cstdio>

namespace linesetconv {

void WaitForKeyIfInteractive() {
  // _isatty is also true for the NUL device; only a console has a mode.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0) {
    return;
  }
  std::fputs("Press any key to continue . . .", stderr);
  std::fflush(stderr);
  _getch();
  std::fputs("\n", stderr);
}

}  // namespace linesetconv
