#!/usr/bin/env bash
# scripts/package end to end on a small region at crude resolution: the
# bundle holds the DLL and programs the sources build now (stripped), the
# stand-in's resources, data the script made itself for the region asked
# for, a SOURCE.txt that names them and an INSTALL.txt that quotes them.
# Needs the Windows cross build and GMT; run by scripts/test after the
# Windows build. Usage: package_test.sh <source dir>
set -uo pipefail
export LC_ALL=C
source_dir=$1
region=-6/-5/49.9/50.3

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin package-test

# The time strip writes into the DLL's header, the same for the script and
# for the comparison below.
export SOURCE_DATE_EPOCH=1700000000
if ! "$source_dir/scripts/package" --resolution c --region "$region" --out "$work/dist" \
     >"$work/stdout" 2>"$work/stderr"; then
  fail "scripts/package failed" "$(tail -20 "$work/stderr")"
  checks_end ""
fi
zip=$work/dist/TOLVERN-0.1.1-win32-c--6_-5_49.9_50.3.zip
[[ -f $zip ]] || { fail "no bundle named for its data" "$(ls "$work/dist")"; checks_end ""; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
bundle=$work/unpacked/TOLVERN-0.1.1

# The packed DLL is the current build's, stripped: the build has nothing left
# to do, and the bundle's DLL equals the build's with debug sections removed.
win=$source_dir/build/windows-i686
if ! ninja -C "$win" -n tolvern_plugin | grep -q "no work to do"; then
  fail "the Windows build is not current after packing"
fi
i686-w64-mingw32-strip --strip-debug -o "$work/expected.dll" "$win/TOLVERN-0.1.1.dll"
cmp -s "$work/expected.dll" "$bundle/TOLVERN-0.1.1.dll" || fail "the bundle's DLL is not the current build's"
i686-w64-mingw32-objdump -h "$bundle/TOLVERN-0.1.1.dll" | grep -q "\.debug" && fail "the bundle's DLL keeps debug sections"
i686-w64-mingw32-objdump -h "$win/TOLVERN-0.1.1.dll" | grep -q "\.debug" || fail "the build's DLL lost its debug sections"

# SOURCE.txt names what was packed.
source_txt=$bundle/data/SOURCE.txt
grep -q "resolution  c (crude)" "$source_txt" || fail "SOURCE.txt does not name the resolution" "$(cat "$source_txt")"
grep -q "region      $region" "$source_txt" || fail "SOURCE.txt does not name the region" "$(cat "$source_txt")"
coast_first=$(head -1 "$bundle/data/world_coast.dat")
grep -q "first line: $coast_first" "$source_txt" || fail "SOURCE.txt's figures are not the packed file's"

# The data is the region's: every box lies in it (GMT may reach a little
# beyond the edge), and there is some coast.
boxes=$(awk -v w=-6.01 -v e=-4.99 -v s=49.89 -v n=50.31 '
  NR == 1 { count = $1; next }
  NF == 6 { seen++; if ($2 < w || $4 > e || $3 < s || $5 > n) bad++ }
  END { printf "%d %d %d", count, seen, bad }' "$bundle/data/world_coast.dat")
read -r count seen bad <<<"$boxes"
[[ $count -gt 0 && $count == "$seen" ]] || fail "the packed coast holds $seen of $count announced polylines"
[[ $bad == 0 ]] || fail "$bad packed polylines lie outside the region"

# The notes are there, with Windows line ends, and the programs, stripped,
# with what the stand-in reads at run time beside it.
for note in INSTALL.txt LICENSE.txt data/SOURCE.txt data/COPYRIGHT-GSHHG.txt data/rivers.dat \
            resources/FTTINY7.RAW resources/BEZL_W_10.PBM resources/FONT-LICENSE.txt; do
  [[ -f $bundle/$note ]] || fail "the bundle lacks $note"
done
for tool in linesetconv linesetcheck linesetlayout linesetmerge tolvern-host; do
  [[ -f $bundle/$tool.exe ]] || { fail "the bundle lacks $tool.exe"; continue; }
  i686-w64-mingw32-objdump -h "$bundle/$tool.exe" | grep -q "\.debug" && fail "the bundle's $tool.exe keeps debug sections"
done
cmp -s "$win/resources/BEZL_W_10.PBM" "$bundle/resources/BEZL_W_10.PBM" || fail "the bundle's overlay image is the build's"
grep -q "SIL OPEN FONT LICENSE" "$bundle/resources/FONT-LICENSE.txt" || fail "the font's licence is the Terminus Font's"
grep -q $'\r$' "$bundle/INSTALL.txt" || fail "INSTALL.txt has no CRLF line ends"
# INSTALL.txt's example first line is this bundle's own.
grep -qF "world_coast.dat \"$coast_first\")." "$bundle/INSTALL.txt" ||
  fail "INSTALL.txt quotes the bundled coast's first line, $coast_first" "$(grep -n 'in this bundle' "$bundle/INSTALL.txt")"
grep -q "@" "$bundle/INSTALL.txt" && fail "INSTALL.txt keeps a placeholder" "$(grep -n "@" "$bundle/INSTALL.txt")"

checks_end "package: a regional bundle holds the current DLL and its own data"
