#!/usr/bin/env bash
# The bundle's INSTALL.txt against what it describes: it names every file
# the bundle holds, its example shape is closed, and its commands, run as
# written (with the Linux programs, '/' for '\' and /dev/null for NUL), do
# what it says: the merge adds the lines and keeps the original, the check
# passes, the picture and the preview are drawn, the undo gives the
# original back byte for byte.
# Usage: install_note_test.sh <source dir> <linesetconv> <linesetcheck> <linesetmerge> <tolvern-host>
set -uo pipefail
export LC_ALL=C
source_dir=$1
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
converter=$(absolute "$2")
checker=$(absolute "$3")
merger=$(absolute "$4")
stand_in=$(absolute "$5")
note=$source_dir/packaging/INSTALL.txt

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin install-note

# The bundle's files as scripts/package writes them.
for file in TOLVERN-0.1.1.dll linesetmerge.exe linesetcheck.exe linesetconv.exe linesetlayout.exe tolvern-host.exe \
            'resources\\' 'resources\\FONT-LICENSE.txt' INSTALL.txt LICENSE.txt 'data\\SOURCE.txt' \
            'data\\COPYRIGHT-GSHHG.txt'; do
  grep -q -- "^  $file" "$note" || fail "INSTALL.txt's list names $file"
done
for tool in linesetconv linesetcheck linesetlayout linesetmerge tolvern-host; do
  grep -q "windows_tools=(.*$tool" "$source_dir/scripts/package" || fail "scripts/package bundles $tool.exe"
done
# The example first line is the bundle's own, filled in by scripts/package.
[[ $(grep -c '"@COAST_FIRST_LINE@"' "$note") == 1 ]] || fail "INSTALL.txt quotes the bundled coast's first line once"
grep -q '@COAST_FIRST_LINE@' "$source_dir/scripts/package" || fail "scripts/package fills in the coast's first line"

# A command of the note, the first line that starts with `start`, as the
# words a Linux shell runs.
note_command() {
  grep -m 1 -- "^ *$1" "$note" | sed 's/^ *//; s/\\/\//g; s/ NUL$/ \/dev\/null/'
}

# The example: from "# Island" to the empty line after it.
awk '/^ *# Island$/ { on = 1; next } on && NF == 0 { exit } on { sub(/^ +/, ""); print }' "$note" >"$work/island.txt"
[[ $(wc -l <"$work/island.txt") -ge 4 && $(head -n 1 "$work/island.txt") == "$(tail -n 1 "$work/island.txt")" ]] ||
  fail "the example island is closed: its last point is its first" "$(cat "$work/island.txt")"

# A small coast, and the example as my-lines.txt with Notepad's line ends.
mkdir "$work/data"
printf '2 1 30\n0 10.0 53.5 10.5 53.6 2\n10.0 53.5\n10.5 53.6\n1 -4.0 50.0 -3.5 50.2 2\n-4.0 50.0\n-3.5 50.2\n' \
  >"$work/data/world_coast.dat"
cp "$work/data/world_coast.dat" "$work/bundled.dat"
{ printf '# Island\n'; cat "$work/island.txt"; } | sed 's/$/\r/' >"$work/my-lines.txt"

# Step 2: the merge.
read -r -a words <<<"$(note_command 'linesetmerge data')"
[[ ${words[*]:-} == "linesetmerge data/world_coast.dat my-lines.txt" ]] ||
  fail "INSTALL.txt merges with one command" "${words[*]:-}"
(cd "$work" && "$merger" "${words[@]:1}" </dev/null >"$work/merge.log" 2>&1) ||
  fail "the note's merge command merges the example" "$(cat "$work/merge.log")"
grep -q -- '-5.200000 50.100000' "$work/data/world_coast.dat" || fail "the merged coast holds the island"
cmp -s "$work/bundled.dat" "$work/data/world_coast.dat.original" ||
  fail "the merge keeps the original where the note says, data\\world_coast.dat.original"
grep -q 'data\\world_coast.dat.original' "$note" || fail "INSTALL.txt says where the original is kept"

# Step 3: the check.
read -r -a words <<<"$(note_command 'linesetcheck --strict')"
(cd "$work" && "$checker" "${words[@]:1}" </dev/null >"$work/check" 2>&1) ||
  fail "the merged coast passes the note's check" "$(cat "$work/check")"
grep -q "0 errors, 0 warnings" "$work/check" || fail "the check ends as the note says" "$(cat "$work/check")"

# Step 4: the picture, and the preview.
read -r -a words <<<"$(note_command 'linesetcheck --picture')"
(cd "$work" && "$checker" "${words[@]:1}" </dev/null >"$work/picture.log" 2>&1) ||
  fail "the note's picture command draws the merged coast" "$(cat "$work/picture.log")"
[[ $(head -c 8 "$work/check.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "the note's picture command writes a PNG"
read -r -a words <<<"$(note_command 'tolvern-host --position')"
[[ ${#words[@]} -gt 1 ]] || fail "INSTALL.txt shows the command that draws the map"
(cd "$work" && "$stand_in" "${words[@]:1}" </dev/null >"$work/preview.log" 2>&1) ||
  fail "the note's preview command draws the map" "$(cat "$work/preview.log")"
said=$(grep -o '"[^"]*frames drawn[^"]*"' "$note" | tr -d '"' | sed 's/^\.\.\. //')
[[ -n $said ]] && grep -qF -- "$said" "$work/preview.log" ||
  fail "the preview ends as the note says ($said)" "$(cat "$work/preview.log")"
for frame in 9 19 29 39 49 59; do
  [[ -f $work/preview/$(printf 'frame-%04d.png' "$frame") ]] || fail "the preview writes frame $frame"
done
[[ $(head -c 8 "$work/preview.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "the preview writes its contact sheet preview.png"

# The undo.
read -r -a words <<<"$(note_command 'linesetmerge --undo')"
(cd "$work" && "$merger" "${words[@]:1}" </dev/null >"$work/undo.log" 2>&1) ||
  fail "the note's undo command runs" "$(cat "$work/undo.log")"
cmp -s "$work/bundled.dat" "$work/data/world_coast.dat" ||
  fail "the note's undo gives the coast back byte for byte"

# Making a map of one's own lines only: the converter's console text is
# what the note explains.
(cd "$work" && "$converter" my-lines.txt </dev/null >"$work/convert.out" 2>"$work/convert.err") ||
  fail "the example converts" "$(cat "$work/convert.err")"
grep -q '^Data num_ : 5 1$' "$work/convert.out" || fail "the converter shows Data num_ as the note explains it"
grep -q '"Data num_ : LINES POLYLINES"' "$note" && grep -q '"Free Memory \.\.\."' "$note" ||
  fail "INSTALL.txt explains the converter's console text"
grep -q '^linesetconv: wrote my-lines.txt.txt: 1 polyline, 4 points$' "$work/convert.err" ||
  fail "the converter's last line says what it wrote" "$(cat "$work/convert.err")"

checks_end "INSTALL.txt: the file list, the example and its commands hold"
