#include "hostile/misaligned_call.h"

namespace tolvern_host::hostile {

std::uint32_t CallMisaligned(const void* function, const std::uint32_t* args, std::size_t count,
                             std::uint32_t misalignBytes) {
  // In: the misalignment; out: the callee's result.
  std::uint32_t eax = misalignBytes & 12u;
  // EDI keeps the caller's stack pointer (the callee preserves it). Room
  // for kMaxCallWords words is reserved above the misaligned call point,
  // then the words are copied from the last to the first.
  asm volatile(
      "mov %%esp, %%edi\n\t"
      "sub $48, %%esp\n\t"
      "and $-16, %%esp\n\t"
      "sub %%eax, %%esp\n\t"
      "1:\n\t"
      "test %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "dec %%ecx\n\t"
      "mov (%%esi,%%ecx,4), %%eax\n\t"
      "mov %%eax, (%%esp,%%ecx,4)\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "call *%%edx\n\t"
      "mov %%edi, %%esp"
      : "+a"(eax), "+c"(count), "+d"(function), "+S"(args)
      :
      : "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
  return eax;
}

}  // namespace tolvern_host::hostile
