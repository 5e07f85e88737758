// The outermost frame of a stand-in program: a failure of the program's own
// that nothing below handled (memory ran out, say) ends the program with a
// message and a status of its own, rather than with std::terminate.
#pragma once

#include <cstdio>
#include <functional>

namespace tolvern_host {

// The status a program gives when it failed itself.
constexpr int kExitStandInFailed = 4;

// Runs body and returns its status; on an exception, writes
// "PROGRAM: out of memory" (or "PROGRAM: WHAT") to messages and returns
// kExitStandInFailed.
int RunGuarded(const char* program, std::FILE* messages, const std::function<int()>& body) noexcept;

}  // namespace tolvern_host
