#!/usr/bin/env bash
# scripts/demo's option checks and its output folder rules, through
# --dry-run, which stops before the machine is set up or anything is built.
# Usage: demo_test.sh <source dir>
set -uo pipefail
source_dir=$1
demo=$source_dir/scripts/demo

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin demo-test

run() { "$demo" "$@" >"$work/stdout" 2>"$work/stderr"; }

# A folder holding the demo's own outputs of a last run.
make_last_run() {  # DIR
  mkdir -p "$1/frames"
  touch "$1/frames/frame-0000.png" "$1/frames/frame-0090.png" \
        "$1/flight.gif" "$1/contact-sheet.png" "$1/calls.log" "$1/trace.txt"
}

# Bad options: refused with exit 2 and a message naming the option, before
# the output folder is touched.
while IFS='|' read -r why args message; do
  out=$work/bad-options
  rm -rf "$out"
  make_last_run "$out"
  # shellcheck disable=SC2086
  run $args --out "$out"
  code=$?
  [[ $code == 2 ]] || fail "$why: exit $code, expected 2"
  grep -q -- "$message" "$work/stderr" || fail "$why: no '$message' on stderr" "$(cat "$work/stderr")"
  [[ -f $out/frames/frame-0090.png && -f $out/flight.gif ]] || fail "$why: the last run's output was removed"
done <<'CASES'
frames per second of 0|--fps 0|--fps must be a whole number above 0
frames not a number|--frames many|--frames must be a whole number
every of 0|--every 0|--every must be a whole number above 0
negative traffic|--traffic -1|--traffic must be a whole number
speed of 0|--speed 0|--speed must be a number of knots above 0
route with one coordinate|--route 48.4|--route must be LAT,LON pairs
unknown resolution|--resolution x|--resolution must be one of
unknown option|--colour red|unknown option --colour
CASES

# An option without its value, last on the line, says so (no "unbound variable").
for option in --route --out --fps --trace; do
  run "$option"
  code=$?
  [[ $code == 2 ]] || fail "$option without a value: exit $code, expected 2"
  grep -q -- "$option needs a value" "$work/stderr" || fail "$option without a value: message" "$(cat "$work/stderr")"
  grep -q "unbound variable" "$work/stderr" && fail "$option without a value: bash's unbound variable"
done

# --help: the options with their defaults, nothing of the script's code.
run --help || fail "--help exits non-zero"
grep -q -- "--fps R .*\[30\]" "$work/stdout" || fail "--help shows no default for --fps" "$(cat "$work/stdout")"
grep -q "set -euo" "$work/stdout" && fail "--help prints the script's code"

# A folder that holds only the demo's own outputs is used as it is.
out=$work/last-run
make_last_run "$out"
run --out "$out" --dry-run || fail "a folder of the demo's own outputs is refused" "$(cat "$work/stderr")"
grep -q -- "--out $out/frames" "$work/stdout" || fail "dry run prints the flight command" "$(cat "$work/stdout")"

# The map data flown over: the demo's own folder by default, never data/;
# --data DIR as it is, through a link when DIR is not named data.
out=$work/data-run
run --out "$out" --dry-run || fail "a dry run into a new folder" "$(cat "$work/stderr")"
grep -q -- "--workdir $source_dir/out/demo-data " "$work/stdout" ||
  fail "by default the demo flies over its own data in out/demo-data/data" "$(cat "$work/stdout")"
mkdir -p "$work/mine/data" "$work/other"
for folder in "$work/mine/data" "$work/other"; do
  printf '0 1 30\n' >"$folder/world_coast.dat"
  printf '0 1 30\n' >"$folder/rivers.dat"
done
run --out "$out" --data "$work/mine/data" --dry-run || fail "--data of a data folder" "$(cat "$work/stderr")"
grep -q -- "--workdir $work/mine " "$work/stdout" ||
  fail "--data DIR/data flies with DIR as the working folder" "$(cat "$work/stdout")"
run --out "$out" --data "$work/other" --dry-run || fail "--data of a folder of another name" "$(cat "$work/stderr")"
grep -q -- "--workdir $out/workdir " "$work/stdout" ||
  fail "--data of another name flies through a link in the output folder" "$(cat "$work/stdout")"
while IFS='|' read -r why args message; do
  # shellcheck disable=SC2086  # the options are words on purpose
  run --out "$out" --dry-run $args
  code=$?
  [[ $code == 2 ]] || fail "$why: exit $code, expected 2"
  grep -q -- "$message" "$work/stderr" || fail "$why: message '$message'" "$(cat "$work/stderr")"
done <<CASES
--data of a folder without the map files|--data $work|holds no world_coast.dat and rivers.dat
--data with --resolution|--data $work/other --resolution l|give one of the two
CASES
[[ $(cat "$work/other/world_coast.dat") == "0 1 30" ]] || fail "--data leaves the data as it is"

# A folder with a user's file is refused, and nothing in it changes.
out=$work/user-folder
make_last_run "$out"
echo "keep me" >"$out/notes.txt"
run --out "$out" --dry-run
code=$?
[[ $code == 2 ]] || fail "a folder with other files: exit $code, expected 2"
grep -q "notes.txt" "$work/stderr" || fail "the refusal names the other file" "$(cat "$work/stderr")"
grep -q -- "--force" "$work/stderr" || fail "the refusal mentions --force"
[[ -f $out/flight.gif && $(cat "$out/notes.txt") == "keep me" ]] || fail "a refused folder was changed"

# With --force the same folder is accepted.
run --out "$out" --dry-run --force || fail "--force does not accept the folder" "$(cat "$work/stderr")"
[[ $(cat "$out/notes.txt") == "keep me" ]] || fail "--force removed the user's file"

# A file in place of the folder is refused.
touch "$work/plain-file"
run --out "$work/plain-file" --dry-run
[[ $? == 2 ]] || fail "a plain file as --out is accepted"

# Cleaning a folder before a run removes the demo's outputs and nothing else.
# shellcheck source=../../scripts/lib/demo-outputs.sh
source "$source_dir/scripts/lib/demo-outputs.sh"
out=$work/cleaned
make_last_run "$out"
echo "keep me" >"$out/notes.txt"
mkdir -p "$out/frames/mine"
touch "$out/frames/mine/picture.png" "$out/frames/holiday.png"
demo_remove_outputs "$out"
left=$(cd "$out" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ $left == "./frames ./frames/holiday.png ./frames/mine ./frames/mine/picture.png ./notes.txt " ]] ||
  fail "cleaning removed the wrong files" "left: $left"
rm -rf "$out/frames/mine" "$out/frames/holiday.png"
demo_remove_outputs "$out"
[[ ! -e $out/frames && -f $out/notes.txt ]] || fail "an emptied frames folder stays, or notes.txt went"

checks_end "demo: option checks and output folder rules hold"
