#!/usr/bin/env bash
# The input grows between the converter's two passes over it: the program is
# stopped under gdb at the rewind between the passes while lines are added
# to the file. The second pass finds more bytes than the first scanned:
# "Problem" is printed, the lines scanned are converted and written, the
# added ones are not. Without a change the same input gives no "Problem".
# Usage: changed_between_passes_test.sh <linesetconv>   (exit 77: no usable gdb)
set -uo pipefail
converter=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v gdb >/dev/null || { echo "SKIP: gdb is not installed"; exit 77; }
# Some sandboxes forbid ptrace; gdb then cannot run anything.
gdb -q -batch -ex run --args /bin/true </dev/null 2>&1 | grep -q 'exited normally' ||
    { echo "SKIP: gdb cannot run programs here (ptrace not allowed?)"; exit 77; }
# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin linesetconv-change
cd "$work" || exit 1

printf '# a\n1;2\n3;4\n' > steady
"$converter" steady </dev/null > steady.stdout 2>&1
grep -q Problem steady.stdout && fail "an unchanged input reports Problem" "$(cat steady.stdout)"

printf '# a\n1;2\n3;4\n' > growing
# A sanitizer build's leak check cannot run under ptrace; the steady run
# above keeps it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" gdb -q -batch -ex 'set breakpoint pending on' -ex 'break fseek' -ex run \
    -ex 'shell printf "5;6\n# b\n7;8\n" >> growing' -ex continue \
    --args "$converter" growing </dev/null > gdb.log 2>&1
grep -q 'exited normally' gdb.log || fail "the converter did not run to its end under gdb" "$(tail -n 20 gdb.log)"
grep -q 'Breakpoint 1, .*fseek' gdb.log || fail "the converter was not stopped between its passes" "$(tail -n 20 gdb.log)"
grep -q 'Data num_ : 3 1' gdb.log || fail "the original 3 lines were not the ones converted" "$(cat gdb.log)"
grep -q 'Problem' gdb.log || fail "the change between the passes was not reported" "$(cat gdb.log)"
expected=$(printf '1\n0 1.000000 2.000000 3.000000 4.000000 2\n1.000000 2.000000\n3.000000 4.000000')
[[ $(cat growing.txt 2>/dev/null) == "$expected" ]] ||
    fail "the counted lines are converted and the added ones left out" "$(cat growing.txt 2>/dev/null)"
[[ $(cat steady.txt) == "$expected" ]] || fail "the unchanged input converts to the same lines" "$(cat steady.txt)"

# run_stopped NAME ARGS... : runs the converter on NAME under gdb, running
# the shell command in $change while it is stopped at the rewind.
run_stopped() {
    local name=$1
    shift
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" gdb -q -batch -ex 'set breakpoint pending on' \
        -ex 'break fseek' -ex run -ex "shell $change" -ex continue \
        --args "$converter" "$@" "$name" </dev/null > "$name.log" 2>&1
}

# With --strict the lines that were added are lines left out: no output.
printf '# a\n1;2\n3;4\n' > strict
change='printf "5;6\n" >> strict'
run_stopped strict --strict
grep -q 'Problem' strict.log || fail "strict: the change between the passes was not reported" "$(cat strict.log)"
grep -q 'exited with code 01' strict.log || fail "strict: the run did not fail" "$(tail -n 20 strict.log)"
[[ -e strict.txt ]] && fail "strict: an output was written" "$(cat strict.txt)"

# The same bytes, but another number of group lines: the first line would
# be wrong, so nothing is written.
printf '# a\n1;2\n3;4\n' > rewritten
change='printf "# a\n# b\n3;4\n" > rewritten'
run_stopped rewritten
grep -q 'rewritten changed while it was read: 1 group line counted, then 2 read; nothing is written' \
    rewritten.log || fail "a rewritten input is not reported" "$(cat rewritten.log)"
grep -q 'exited with code 01' rewritten.log || fail "the rewritten input did not fail" "$(tail -n 20 rewritten.log)"
[[ -e rewritten.txt ]] && fail "an output of the rewritten input was written" "$(cat rewritten.txt)"
ls rewritten.txt.* strict.txt.* >/dev/null 2>&1 && fail "a temporary file stayed" "$(ls)"

checks_end "the change between the passes is reported and nothing beyond the count is written"
