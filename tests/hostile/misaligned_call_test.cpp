// The misaligning call: where the stack pointer stands at the call, what
// the callee receives, and that callee-cleans functions return safely.
#include <gtest/gtest.h>

#include "hostile/misaligned_call.h"

using namespace tolvern_host::hostile;

// Probes in assembly, so that no compiler choice changes what they see:
// the stack pointer at entry; the weighted sum of eight argument words;
// and a callee-cleans function of two words that returns their difference.
asm(".text\n"
    ".globl hostile_probe_entry_esp\n"
    "hostile_probe_entry_esp:\n"
    "  mov %esp, %eax\n"
    "  ret\n"
    ".globl hostile_probe_weighted_sum\n"
    "hostile_probe_weighted_sum:\n"
    "  xor %eax, %eax\n"
    "  mov $1, %ecx\n"
    "1:\n"
    "  mov (%esp,%ecx,4), %edx\n"
    "  imul %ecx, %edx\n"
    "  add %edx, %eax\n"
    "  inc %ecx\n"
    "  cmp $9, %ecx\n"
    "  jne 1b\n"
    "  ret\n"
    ".globl hostile_probe_stdcall_difference\n"
    "hostile_probe_stdcall_difference:\n"
    "  mov 4(%esp), %eax\n"
    "  sub 8(%esp), %eax\n"
    "  ret $8\n");
extern "C" std::uint32_t hostile_probe_entry_esp();
extern "C" std::uint32_t hostile_probe_weighted_sum();
extern "C" std::uint32_t hostile_probe_stdcall_difference();

namespace {

const void* Address(std::uint32_t (*function)()) { return reinterpret_cast<const void*>(function); }

TEST(MisalignedCall, StackPointerAtTheCallLiesTheGivenBytesBelowA16ByteBoundary) {
  for (std::uint32_t misalign : {0u, 4u, 8u, 12u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, kMaxCallWords}) {
      const std::uint32_t words[kMaxCallWords] = {};
      const std::uint32_t entry = CallMisaligned(Address(hostile_probe_entry_esp), words, count, misalign);
      // At entry the return address lies on top: the call stood 4 bytes higher.
      EXPECT_EQ((entry + 4u) % 16u, (16u - misalign) % 16u) << misalign << " bytes, " << count << " words";
    }
  }
}

TEST(MisalignedCall, ArgumentsArriveInOrderFirstLowest) {
  const std::uint32_t words[kMaxCallWords] = {1000, 200, 30, 4, 100000, 0, 7, 1};
  const std::uint32_t expected = 1000 + 2 * 200 + 3 * 30 + 4 * 4 + 5 * 100000 + 7 * 7 + 8 * 1;
  for (std::uint32_t misalign : {0u, 4u, 8u, 12u}) {
    EXPECT_EQ(CallMisaligned(Address(hostile_probe_weighted_sum), words, kMaxCallWords, misalign), expected);
  }
}

TEST(MisalignedCall, CalleeCleansFunctionsLeaveTheCallerIntact) {
  const std::uint32_t words[2] = {50, 8};
  volatile std::uint32_t canary = 0xC0FFEE;
  std::uint32_t total = 0;
  for (int i = 0; i < 1000; ++i) {
    total +=
        CallMisaligned(Address(hostile_probe_stdcall_difference), words, 2, static_cast<std::uint32_t>(i % 4) * 4u);
  }
  EXPECT_EQ(total, 42u * 1000u);
  EXPECT_EQ(canary, 0xC0FFEEu);
}

}  // namespace
