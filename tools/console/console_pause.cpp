#include "console_pause.h"

namespace linesetconv {

bool ShouldWaitForKey(const ConsoleFacts& facts) { return facts.inputIsConsole && facts.attachedProcesses <= 1; }

}  // namespace linesetconv
