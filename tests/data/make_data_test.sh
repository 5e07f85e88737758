#!/usr/bin/env bash
# scripts/make-data end to end on small regions, with GMT and the converter
# built in this tree. Exit code 77 (skipped) where GMT or its low-resolution
# shorelines are not installed.
# Usage: make_data_test.sh <source dir> <linesetconv>
set -uo pipefail
export LC_ALL=C

source_dir=$1
converter=$2
make_data=$source_dir/scripts/make-data
check=$source_dir/scripts/lib/check-lineset.awk

if ! command -v gmt >/dev/null 2>&1; then
    echo "gmt not installed: skipped"
    exit 77
fi
gshhg_found=0
for dir in "$(gmt get DIR_GSHHG 2>/dev/null)" "$(gmt --show-sharedir 2>/dev/null)/coast" /usr/share/gmt-gshhg; do
    [[ -r $dir/binned_GSHHS_l.nc ]] && gshhg_found=1
done
if [[ $gshhg_found == 0 ]]; then
    echo "GSHHG low-resolution data (package gmt-gshhg-low) not installed: skipped"
    exit 77
fi
if [[ ! -x $converter ]]; then
    echo "FAIL converter $converter not built (build target linesetconv first)"
    exit 1
fi

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin make-data-test

# run <out dir> <make-data options...>: succeeds when make-data does.
run() {
    local out=$1
    shift
    "$make_data" --converter "$converter" --out "$out" "$@" >"$work/stdout" 2>"$work/stderr"
}

# South-west England, low resolution: the coast file holds a point near
# Land's End, and both files pass the format check.
if run "$work/cornwall" --resolution l --region -6/-2/49.5/51.5; then
    summary=$(awk -v near="-5.2 50.1" -v radius=0.1 -f "$check" "$work/cornwall/world_coast.dat" 2>&1) ||
        fail "coast of south-west England: format check or point near -5.2 50.1" "$summary"
    [[ $(head -n 1 "$work/cornwall/world_coast.dat") =~ ^[1-9][0-9]*\ 1\ 30$ ]] ||
        fail "coast of south-west England: set header 'N 1 30'" "$(head -n 1 "$work/cornwall/world_coast.dat")"
    awk -f "$check" "$work/cornwall/rivers.dat" >/dev/null 2>"$work/check" ||
        fail "rivers of south-west England: format check" "$(cat "$work/check")"
    awk 'NR > 1 && NF == 2 && ($1 < -6 - 2 || $1 > -2 + 2 || $2 < 49.5 - 2 || $2 > 51.5 + 2)' \
        "$work/cornwall/world_coast.dat" "$work/cornwall/rivers.dat" | grep -q . &&
        fail "south-west England: no point far outside the region"
    grep -q 'wrote .*world_coast.dat' "$work/stderr" || fail "progress names the file written" "$(cat "$work/stderr")"
else
    fail "make-data on south-west England" "$(cat "$work/stderr")"
fi

# Across the antimeridian (Bering Strait), small chunks: the checker rejects
# edges that span the globe and chunk counts that do not divide the count.
if run "$work/bering" --resolution l --region 160/200/55/70 --chunk-size 7 --rivers-level r; then
    for file in world_coast.dat rivers.dat; do
        awk -f "$check" "$work/bering/$file" >"$work/summary" 2>&1 ||
            fail "Bering Strait $file: format check" "$(cat "$work/summary")"
    done
    read -r polylines _ chunks _ <"$work/summary"
    [[ $chunks -eq $(((polylines + 6) / 7)) && $chunks -ge 2 ]] ||
        fail "Bering Strait rivers: chunk count is the count in chunks of 7, rounded up" "$(cat "$work/summary")"
    grep -q '^-180.000000 ' "$work/bering/world_coast.dat" || fail "Bering Strait coast: lines reach -180"
    grep -q '^180.000000 ' "$work/bering/world_coast.dat" ||
        fail "Bering Strait coast: lines reach 180"
else
    fail "make-data across the antimeridian" "$(cat "$work/stderr")"
fi

# Failures leave existing files alone and say why.
mkdir -p "$work/kept"
echo "old coast" >"$work/kept/world_coast.dat"
# expect_failure <case> <message pattern> <make-data options...>
expect_failure() {
    local name=$1 pattern=$2
    shift 2
    if "$make_data" --out "$work/kept" "$@" >/dev/null 2>"$work/stderr"; then
        fail "$name: make-data succeeded"
    elif ! grep -q -E -e "$pattern" "$work/stderr"; then
        fail "$name: message matches '$pattern'" "$(cat "$work/stderr")"
    fi
    [[ $(cat "$work/kept/world_coast.dat") == "old coast" ]] || fail "$name: existing coast file untouched"
}
printf '#!/bin/sh\nexit 0\n' >"$work/silent-converter"
chmod +x "$work/silent-converter"
expect_failure "converter that converts nothing" "converter did not report" \
    --converter "$work/silent-converter" --region -6/-2/49.5/51.5
expect_failure "missing converter" "converter .* is not an executable" \
    --converter "$work/no-such-converter" --region -6/-2/49.5/51.5
expect_failure "unknown resolution" "--resolution must be one of" --converter "$converter" --resolution x
expect_failure "region with west east of east" "need W < E" --converter "$converter" --region 10/5/40/50
expect_failure "region that is not four numbers" "--region must be W/E/S/N" --converter "$converter" --region 1/2/3
expect_failure "unknown river class" "not a river class" --converter "$converter" --rivers-level 1,12
expect_failure "unknown option" "unknown argument" --converter "$converter" --colour red
# A PATH with the usual tools but no gmt.
mkdir -p "$work/no-gmt-bin"
for tool in awk basename cat cp date dirname env grep head mkdir mktemp mv rm sed tail wc; do
    ln -s "$(command -v "$tool")" "$work/no-gmt-bin/$tool"
done
if env PATH="$work/no-gmt-bin" /bin/bash "$make_data" --converter "$converter" --out "$work/kept" \
        >/dev/null 2>"$work/stderr"; then
    fail "without gmt on PATH: make-data succeeded"
else
    grep -q 'gmt not found' "$work/stderr" || fail "without gmt on PATH: says gmt is missing" "$(cat "$work/stderr")"
fi

checks_end "all make-data checks passed"
