#!/usr/bin/env bash
# The post-build stack-alignment check on hand-written machine code: it
# rejects an aligned store to the stack and packed arithmetic on a frame
# operand in functions that do not align their stack, naming both; it
# passes a function that aligns its own stack, unaligned and scalar stack
# accesses, and the built plug-in.
#   stack_alignment_test.sh ROOT CMAKE OBJDUMP FAULTY_OBJECT SOUND_OBJECT PLUGIN
set -uo pipefail
root=$1 cmake=$2 objdump=$3 faulty=$4 sound=$5 plugin=$6
source "$root/tests/lib/shell_checks.sh"
checks_begin stack-alignment
check() {  # check FILE ; the checker's exit status, its messages in $work/out
  "$cmake" -DLIBRARY="$1" -DOBJDUMP="$objdump" -P "$root/cmake/CheckStackAlignment.cmake" > "$work/out" 2>&1
}

if check "$faulty"; then
  fail "the check passed the faulty object"
else
  for name in fixture_aligned_store_to_stack fixture_packed_read_from_frame; do
    grep -q "$name" "$work/out" || fail "the check did not name $name" "$(cat "$work/out")"
  done
  grep -q "movaps %xmm0,0x10(%esp)" "$work/out" || fail "the check did not show the instruction" "$(cat "$work/out")"
fi
check "$sound" || fail "the check rejected sound code" "$(cat "$work/out")"
check "$plugin" || fail "the check rejected the plug-in" "$(cat "$work/out")"
checks_end "stack-alignment check: rejects the faulty fixtures, passes sound code and the plug-in"
