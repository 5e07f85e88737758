#!/usr/bin/env bash
# One case of the hostile-host matrix on the Linux build: the scenario of
# scenario.txt over the fixture coast, once as a well-behaved host and once
# with the case's options; frames, call log and trace must be identical and
# both runs clean (no environment left changed).
#   hostile_matrix_test.sh ROOT HOST_PROGRAM PLUGIN CASE_NAME OPTIONS...
set -uo pipefail
root=$1 host=$2 plugin=$3 name=$4
shift 4
source "$root/tests/lib/shell_checks.sh"
checks_begin "hostile-$name"
"$root/tests/hostile/make-fixture-coast" "$work"
# The scenario's words, quotes as the shell's, read as data (never run).
mapfile -t scenario < <(xargs printf '%s\n' <"$root/tests/hostile/scenario.txt")

run() {  # run FOLDER OPTIONS... ; the stand-in's exit status
  mkdir -p "$work/$1"
  local folder=$work/$1
  shift
  "$host" --plugin "$plugin" --workdir "$work" "${scenario[@]}" --out "$folder" --log "$folder/calls.log" "$@" \
    > "$folder/stdout.txt" 2> "$folder/stderr.txt"
}

run default --trace "$work/default/trace.txt" || fail "the default run failed" "$(cat "$work/default/stderr.txt")"
case_options=("$@")
if [[ " ${case_options[*]} " != *" --stdout "* ]]; then
  case_options+=(--trace "$work/case/trace.txt")
fi
run case "${case_options[@]}"
status=$?
[[ $status -eq 0 ]] || fail "the run with $* ended with status $status" "$(tail -n 5 "$work/case/stderr.txt")"

[[ $(wc -l < "$work/default/trace.txt") -gt 100 ]] || fail "the scenario traced too little to show anything"
compared=0
for file in $(cd "$work/default" && ls); do
  case $file in stdout.txt|stderr.txt) continue ;; esac
  if [[ $file == trace.txt && " $* " == *" --stdout "* ]]; then continue; fi
  compared=$((compared + 1))
  if [[ ! -f $work/case/$file ]]; then
    fail "$file was not written"
  elif ! cmp -s "$work/default/$file" "$work/case/$file"; then
    fail "$file differs" "$(diff "$work/default/$file" "$work/case/$file" 2>/dev/null | head -n 6)"
  fi
done
[[ $compared -gt 100 ]] || fail "only $compared files compared"
checks_end "hostile host $name: $compared files identical to the default run"
