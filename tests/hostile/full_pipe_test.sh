#!/usr/bin/env bash
# Standard output as a full pipe that nobody reads: the plug-in's first
# trace write that reaches the pipe blocks, as any write would, and the
# stand-in's watchdog ends the run, naming the frame call, instead of
# hanging. A plug-in that prints too little to fill stdio's buffer leaves
# its lines to the stand-in's own flush after the flight, which blocks in
# turn: that flush is watched too. The same scenario with standard output
# closed runs clean.
#   full_pipe_test.sh ROOT HOST_PROGRAM PLUGIN
set -uo pipefail
root=$1 host=$2 plugin=$3
source "$root/tests/lib/shell_checks.sh"
checks_begin hostile-full-pipe
"$root/tests/hostile/make-fixture-coast" "$work"
# The scenario's words, quotes as the shell's, read as data (never run).
mapfile -t scenario < <(xargs printf '%s\n' <"$root/tests/hostile/scenario.txt")

"$host" --plugin "$plugin" --workdir "$work" "${scenario[@]}" --stdout full-pipe --call-timeout 2 \
  > /dev/null 2> "$work/stderr.txt"
status=$?
[[ $status -eq 4 ]] || fail "a run on a full pipe ended with status $status, not 4" "$(tail -n 5 "$work/stderr.txt")"
grep -q "standard output is a pipe, full after [0-9]* bytes, never read" "$work/stderr.txt" ||
  fail "the pipe was not reported full" "$(cat "$work/stderr.txt")"
grep -q "MapDrawFrame has not returned after 2 s" "$work/stderr.txt" ||
  fail "the blocked call was not named" "$(cat "$work/stderr.txt")"

# One short coast line in view: a few trace lines, far less than a buffer.
mkdir -p "$work/little/data"
printf '1 1 30\n0 -5.2 48.4 -5.0 48.5 2\n-5.2 48.4\n-5.0 48.5\n' > "$work/little/data/world_coast.dat"
printf '0 1 30\n' > "$work/little/data/rivers.dat"
timeout 30 "$host" --plugin "$plugin" --workdir "$work/little" --position 48.45,-5.10 --frames 5 --key 0:X \
  --stdout full-pipe --call-timeout 2 > /dev/null 2> "$work/little.txt"
status=$?
[[ $status -eq 4 ]] || fail "a run that printed little on a full pipe ended with status $status, not 4" \
  "$(tail -n 5 "$work/little.txt")"
grep -q "the flush of standard output after the flight has not returned after 2 s" "$work/little.txt" ||
  fail "the blocked flush was not named" "$(cat "$work/little.txt")"

"$host" --plugin "$plugin" --workdir "$work" "${scenario[@]}" --stdout closed > /dev/null 2> "$work/closed.txt" ||
  fail "a run with standard output closed failed" "$(tail -n 5 "$work/closed.txt")"
checks_end "full pipe: the frame's write, or the flush after the flight, blocks and the watchdog names it"
