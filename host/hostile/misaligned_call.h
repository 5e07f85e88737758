// A call into the plug-in as a host built by another compiler makes it:
// arguments pushed as 32-bit words, first argument lowest, but with the
// stack kept aligned to 4 bytes only. The plug-in must not rely on the
// 16-byte alignment that its own compiler keeps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvern_host::hostile {

constexpr std::size_t kMaxCallWords = 8;

// Calls the function at `function` with args[0..count) (count at most
// kMaxCallWords) so that the stack pointer at the call instruction lies
// `misalignBytes` (0, 4, 8 or 12) below a 16-byte boundary, and returns
// what it left in EAX. The stack pointer is restored from a saved copy, so
// callee-cleans (stdcall) and caller-cleans (cdecl) functions both work.
std::uint32_t CallMisaligned(const void* function, const std::uint32_t* args, std::size_t count,
                             std::uint32_t misalignBytes);

}  // namespace tolvern_host::hostile
