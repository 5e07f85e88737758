#!/usr/bin/env bash
# tolvern-host without --plugin flies the plug-in beside itself, wherever
# it was built and whatever folder it runs in: copied with a plug-in into a
# folder of its own and run from another, it loads that copy (a broken
# copy fails to load, named by its own path), draws the map with it, and
# takes its font and frame image from resources/ beside it.
# Usage: stand_in_beside_test.sh <tolvern-host> <plug-in library> [wine]
# With "wine", both are the Windows build's and run under wine.
set -uo pipefail
export LC_ALL=C
stand_in=$1
plugin=$2
runner=()
[[ ${3:-} == wine ]] && runner=(env WINEDEBUG=-all wine)
build=$(cd "$(dirname "$stand_in")" && pwd)

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin stand-in-beside

program=$work/app/$(basename "$stand_in")
mkdir -p "$work/app/resources" "$work/elsewhere/data"
cp "$stand_in" "$program"
cp "$build/resources/FTTINY7.RAW" "$build/resources/BEZL_W_10.PBM" "$work/app/resources/"
printf '1 1 30\n0 -4.0 50.0 -3.5 50.2 2\n-4.0 50.0\n-3.5 50.2\n' >"$work/elsewhere/data/world_coast.dat"
printf '0 1 30\n' >"$work/elsewhere/data/rivers.dat"
run() { (cd "$work/elsewhere" && "${runner[@]}" "$program" --position 50.1,-3.75 --frames 2 --key 0:X "$@" \
           --trace "$work/trace.txt" </dev/null >"$work/out" 2>&1); }

# A file beside the copy that is no library: the copy tries that one.
echo "not a library" >"$work/app/$(basename "$plugin")"
if run; then
  fail "the stand-in flew a plug-in other than the broken one beside it" "$(cat "$work/out")"
fi
grep -q "cannot load .*app[/\\]$(basename "$plugin")" "$work/out" ||
  fail "the failure names the plug-in beside the stand-in" "$(cat "$work/out")"

# The real plug-in beside it: loaded, and the map drawn.
cp "$plugin" "$work/app/"
run --out frames || fail "the stand-in flies the plug-in beside it" "$(cat "$work/out")"
grep -q "2 frames drawn, 2 files written" "$work/out" || fail "the stand-in draws the frames" "$(cat "$work/out")"
[[ $(head -c 8 "$work/elsewhere/frames/frame-0001.png" 2>/dev/null | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "the frames are written where it was run"
grep -qi "font\|resources\|BEZL" "$work/out" && fail "the stand-in finds its resources beside it" "$(cat "$work/out")"

checks_end "tolvern-host flies the plug-in beside it, from any folder"
