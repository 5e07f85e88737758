#!/usr/bin/env bash
# The bundle's INSTALL.txt against what it describes: it names every file
# the bundle holds, its example shape is closed, and its way of adding
# lines to the bundled coast (convert, paste below the last line, raise
# the count) gives a file that linesetcheck --strict passes.
# Usage: install_note_test.sh <source dir> <linesetconv> <linesetcheck>
set -uo pipefail
export LC_ALL=C
source_dir=$1
converter=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
checker=$3
note=$source_dir/packaging/INSTALL.txt

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin install-note

# The bundle's files as scripts/package writes them.
for file in TOLVERN-0.1.1.dll linesetconv.exe linesetcheck.exe linesetlayout.exe INSTALL.txt LICENSE.txt \
            'data\\SOURCE.txt' 'data\\COPYRIGHT-GSHHG.txt'; do
  grep -q -- "^  $file" "$note" || fail "INSTALL.txt's list names $file"
done
for tool in linesetconv linesetcheck linesetlayout; do
  grep -q "windows_tools=(.*$tool" "$source_dir/scripts/package" || fail "scripts/package bundles $tool.exe"
done

# The example: from "# Island" to the empty line after it.
awk '/^ *# Island$/ { on = 1; next } on && NF == 0 { exit } on { sub(/^ +/, ""); print }' "$note" >"$work/island.txt"
[[ $(wc -l <"$work/island.txt") -ge 4 && $(head -n 1 "$work/island.txt") == "$(tail -n 1 "$work/island.txt")" ]] ||
  fail "the example island is closed: its last point is its first" "$(cat "$work/island.txt")"

# Steps 3 to 5 on a small coast: convert, merge as the note says, check.
printf '# Island\n' >"$work/my-lines.txt"
cat "$work/island.txt" >>"$work/my-lines.txt"
(cd "$work" && "$converter" my-lines.txt </dev/null >/dev/null 2>&1) || fail "the example converts"
printf '2 1 30\n0 10.0 53.5 10.5 53.6 2\n10.0 53.5\n10.5 53.6\n1 -4.0 50.0 -3.5 50.2 2\n-4.0 50.0\n-3.5 50.2\n' \
  >"$work/world_coast.dat"
read -r ours _ <"$work/my-lines.txt.txt"
read -r count chunks threshold <"$work/world_coast.dat"
{
  echo "$((count + ours)) $chunks $threshold"
  tail -n +2 "$work/world_coast.dat"
  tail -n +2 "$work/my-lines.txt.txt"
  echo
} | sed '/^$/d' >"$work/merged.dat"
"$checker" --strict "$work/merged.dat" >"$work/check" 2>&1 ||
  fail "the coast merged as INSTALL.txt says passes linesetcheck --strict" "$(cat "$work/check")"
grep -q -- '-5.200000 50.100000' "$work/merged.dat" || fail "the merged coast holds the island"

checks_end "INSTALL.txt: the file list, the example and the way to add lines hold"
