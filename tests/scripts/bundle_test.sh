#!/usr/bin/env bash
# The Windows bundle as a pilot uses it, under wine, from the unpacked zip
# alone and by INSTALL.txt's own commands: an island drawn across 180
# degrees and a lake are merged into the bundled coast; the strict check
# finds nothing; the stand-in's frames at the island, at every range, show
# both halves of it and no line across the map (their pixels against
# frames drawn before the merge); the undo gives the original back byte for
# byte; a merge with one bad line changes nothing and names the line. The
# same pixel check fails on the island pasted in unshaped, as the
# converter writes it. Needs the Windows cross build, GMT and wine; run by
# scripts/test after the package test, on a bundle of the island's region
# at crude resolution; with --world, on the bundle a pilot downloads.
# Usage: bundle_test.sh <source dir> [--world]
set -uo pipefail
export LC_ALL=C
source_dir=$(cd "$1" && pwd)
package_options=(--resolution c --region 176/180/-19/-15)
[[ ${2:-} == --world ]] && package_options=()

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
checks_begin bundle-test

export SOURCE_DATE_EPOCH=1700000000
if ! "$source_dir/scripts/package" "${package_options[@]}" --out "$work/dist" \
     >"$work/package.out" 2>"$work/package.err"; then
  fail "scripts/package failed" "$(tail -20 "$work/package.err")"
  checks_end ""
fi
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$work/dist"/TOLVERN-*-win32*.zip)
bundle=$(echo "$work"/unpacked/TOLVERN-*)
note=$bundle/INSTALL.txt
export WINEDEBUG=-all
# Wine's own start-up may take a while the first time; not this test's.
wine cmd /c exit >/dev/null 2>&1

# Runs the first command of INSTALL.txt that starts with `start`, as
# written, in the bundle's folder under wine; its output goes to
# $work/NAME.log. The status is the program's.
run_note_command() {
  local name=$1 start=$2 words
  read -r -a words <<<"$(grep -m 1 -- "^ *$start" "$note" | tr -d '\r' | sed 's/^ *//')"
  [[ ${#words[@]} -gt 1 ]] || { fail "INSTALL.txt shows a command that starts with '$start'"; return 1; }
  (cd "$bundle" && wine "${words[0]}.exe" "${words[@]:1}" </dev/null >"$work/$name.log" 2>&1)
}

# Frames of the note's preview, moved to $work/NAME.
preview() {
  rm -rf "$bundle/preview" "$bundle/preview.png"
  run_note_command "$1" "tolvern-host --position" || fail "the note's preview draws the map ($1)" "$(cat "$work/$1.log")"
  mv "$bundle/preview" "$work/$1"
}
# The merged island's picture against the frames before the merge: the
# preview's frames 9 to 59 are at range factors 5 down to 5/32.
island_check() {
  python3 "$source_dir/tests/lib/merged_lines_check.py" "$work/before" "$work/$1" -16.5,179.95 \
    9:5,19:2.5,29:1.25,39:0.625,49:0.3125,59:0.15625 180 179.9/180.1/-16.6/-16.4 178.3/178.4/-17.7/-17.6
}

cp "$bundle/data/world_coast.dat" "$work/bundled.dat"
grep -q -- "--position -16.5,179.95 " "$note" || fail "INSTALL.txt's preview is drawn at the island this test merges"
preview before

# The pilot's lines as Notepad writes them: an island across 180 and a lake.
printf '%s\r\n' "# Island across 180" 179.90\;-16.40 -179.90\;-16.40 -179.90\;-16.60 179.90\;-16.60 179.90\;-16.40 \
  "# Lake" 178.30\;-17.60 178.40\;-17.60 178.40\;-17.70 178.30\;-17.70 178.30\;-17.60 >"$bundle/my-lines.txt"
run_note_command merge "linesetmerge data" || fail "the note's merge merges the lines" "$(cat "$work/merge.log")"
grep -q "data.world_coast.dat.original" "$work/merge.log" || fail "the merge says where the original is" "$(cat "$work/merge.log")"
cmp -s "$work/bundled.dat" "$bundle/data/world_coast.dat.original" || fail "the merge keeps the original beside the coast"
cmp -s "$work/bundled.dat" "$bundle/data/world_coast.dat" && fail "the merge changes the coast"

run_note_command check "linesetcheck --strict" || fail "linesetcheck --strict passes the merged coast" "$(cat "$work/check.log")"
grep -q "0 errors, 0 warnings" "$work/check.log" || fail "the check finds 0 errors" "$(cat "$work/check.log")"

preview merged
island_check merged >"$work/island.log" ||
  fail "the frames at the island show both halves and no line across the map" "$(cat "$work/island.log")"

run_note_command undo "linesetmerge --undo" || fail "the note's undo runs" "$(cat "$work/undo.log")"
cmp -s "$work/bundled.dat" "$bundle/data/world_coast.dat" || fail "the undo gives back the original byte for byte"
[[ -e $bundle/data/world_coast.dat.original ]] && fail "the undo leaves no original behind"

# One bad line: nothing changes, and the message names it.
printf '%s\r\n' "# Island" 179.90\;-16.40 -179.90\;-16,40 -179.90\;-16.60 179.90\;-16.40 >"$bundle/my-lines.txt"
if run_note_command bad "linesetmerge data"; then
  fail "a merge with a bad line fails" "$(cat "$work/bad.log")"
fi
grep -q "my-lines.txt:3:" "$work/bad.log" || fail "the failed merge names the bad line" "$(cat "$work/bad.log")"
cmp -s "$work/bundled.dat" "$bundle/data/world_coast.dat" || fail "a merge with a bad line changes nothing"
[[ -e $bundle/data/world_coast.dat.original ]] && fail "a merge with a bad line keeps no original"

# The same island pasted in as the converter writes it, unshaped: the
# pixel check sees its line across the map.
printf '%s\r\n' "# Island across 180" 179.90\;-16.40 -179.90\;-16.40 -179.90\;-16.60 179.90\;-16.60 179.90\;-16.40 \
  >"$bundle/my-lines.txt"
(cd "$bundle" && wine linesetconv.exe my-lines.txt </dev/null >"$work/convert.log" 2>&1) ||
  fail "the converter converts the island" "$(cat "$work/convert.log")"
tr -d '\r' <"$bundle/my-lines.txt.txt" >"$work/converted.txt"
read -r count chunks threshold <"$work/bundled.dat"
read -r ours <"$work/converted.txt"
{ echo "$((count + ours)) $chunks $threshold"; tail -n +2 "$work/bundled.dat"; tail -n +2 "$work/converted.txt"; } \
  >"$bundle/data/world_coast.dat"
preview unshaped
island_check unshaped >"$work/unshaped.log" &&
  fail "the pixel check sees a line across the map in the unshaped island"
grep -q "a line across the map" "$work/unshaped.log" || fail "the unshaped island draws a line across the map" \
  "$(cat "$work/unshaped.log")"
cp "$work/bundled.dat" "$bundle/data/world_coast.dat"

# The bundle's stand-in, copied away with its DLL, flies that DLL.
"$source_dir/tests/scripts/stand_in_beside_test.sh" "$bundle/tolvern-host.exe" "$bundle/TOLVERN-0.1.1.dll" wine \
  >"$work/beside.log" 2>&1 || fail "the bundle's stand-in flies the DLL beside it" "$(cat "$work/beside.log")"

checks_end "bundle: INSTALL.txt's merge, check, preview and undo hold under wine across 180 degrees"
