// A call into the plug-in made on a thread of the host's with a small
// stack, as a host may call from a worker thread it made itself: the
// plug-in's whole call, the host services it calls included, must fit.
#pragma once

#include <cstddef>

namespace tolvern_host::hostile {

// Runs work(context) on a new thread whose stack is `stackBytes` (a whole
// number of pages, at least 16 KiB) and waits for it to end. Returns the
// bytes of that stack the call used at its deepest, as the highest address
// below the stack's top that it wrote; 0 where the platform gives the
// thread a stack that cannot be inspected (Windows). A call that needs
// more than the stack ends the process on the guard page below it.
std::size_t RunOnSmallStack(std::size_t stackBytes, void (*work)(void*), void* context);

}  // namespace tolvern_host::hostile
