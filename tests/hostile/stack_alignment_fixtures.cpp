// Machine code for the stack-alignment check to judge, one function per
// case, written as assembly so that no compiler choice can change it.
// STACK_ALIGNMENT_FAULTS selects the functions the check must reject.
#if defined(_WIN32)
#define FIXTURE_NAME(name) "_" #name
#else
#define FIXTURE_NAME(name) #name
#endif

#if STACK_ALIGNMENT_FAULTS
// An aligned store to the stack with no realignment: faults when the host
// calls with the stack 4 bytes off.
asm(".text\n.globl " FIXTURE_NAME(fixture_aligned_store_to_stack) "\n"
    FIXTURE_NAME(fixture_aligned_store_to_stack) ":\n"
    "  sub $28, %esp\n"
    "  movaps %xmm0, 0x10(%esp)\n"
    "  add $28, %esp\n"
    "  ret\n");
// Packed arithmetic reading an ebp-based operand, no realignment.
asm(".text\n.globl " FIXTURE_NAME(fixture_packed_read_from_frame) "\n"
    FIXTURE_NAME(fixture_packed_read_from_frame) ":\n"
    "  push %ebp\n"
    "  mov %esp, %ebp\n"
    "  addpd -0x18(%ebp), %xmm0\n"
    "  pop %ebp\n"
    "  ret\n");
#else
// The same store after the function aligned its own stack.
asm(".text\n.globl " FIXTURE_NAME(fixture_realigned_store) "\n"
    FIXTURE_NAME(fixture_realigned_store) ":\n"
    "  push %ebp\n"
    "  mov %esp, %ebp\n"
    "  and $-16, %esp\n"
    "  sub $32, %esp\n"
    "  movaps %xmm0, 0x10(%esp)\n"
    "  leave\n"
    "  ret\n");
// Unaligned and scalar accesses to the stack, and an aligned one through
// another register: none needs the stack aligned.
asm(".text\n.globl " FIXTURE_NAME(fixture_unaligned_accesses) "\n"
    FIXTURE_NAME(fixture_unaligned_accesses) ":\n"
    "  sub $28, %esp\n"
    "  movups %xmm0, 0x4(%esp)\n"
    "  movsd 0x4(%esp), %xmm1\n"
    "  movq %xmm1, 0x8(%esp)\n"
    "  movaps (%eax), %xmm2\n"
    "  add $28, %esp\n"
    "  ret\n");
#endif
