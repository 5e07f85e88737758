/*
 * Decides from the passed facts alone; counts 0 and 1 both pass.
 */
#include "console_pause.h"

namespace console {

bool ShouldWaitForKey(const ConsoleFacts& facts) { return facts.inputIsConsole && facts.attachedProcesses <= 1; }

}  // namespace console
