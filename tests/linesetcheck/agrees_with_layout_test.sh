#!/usr/bin/env bash
# The checker and the data pipeline estimate the slowest rebuild step of the
# same file alike: scripts/lib/lay-out-chunks lays out a small hand-made
# line set in 1, 3 and 4 chunks with the pipeline's cost model, and
# linesetcheck, given the same model, finds the same cost and the same
# worst cell in each file it writes. The model's times are taken a thousand
# times over, so that the checker's milliseconds to three decimals show
# every nanosecond of the real constants.
# Usage: agrees_with_layout_test.sh <source dir> <linesetcheck>
set -uo pipefail
export LC_ALL=C

lib=$1/scripts/lib
checker=$2
# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin checker-agrees-with-layout

awk -F= '/^[A-Z_]+_NS=/ { printf "%s=%.6f\n", $1, $2 * 1000; next } { print }' \
    "$lib/rebuild-cost.txt" >"$work/cost.txt"
grep -q '^CLIPPED_EDGE_NS=' "$work/cost.txt" || fail "the scaled model holds the constants" "$(cat "$work/cost.txt")"

# Converter output: twelve polylines in three clusters (two close together,
# one far off), of different lengths, so that the chunks and cells differ
# in cost.
awk 'BEGIN {
    split("-5.3 50.1 7|-4.8 50.3 3|-5.0 49.9 12|-4.2 50.6 1|-3.9 50.0 5|-4.4 49.5 9|" \
          "2.0 51.0 4|2.6 51.2 2|3.1 50.8 6|150.5 -33.9 10|151.2 -33.1 3|151.0 -34.4 8", line, "|")
    print 12
    for (k = 1; k <= 12; k++) {
        split(line[k], f, " ")
        n = f[3] + 1
        printf "%d %f %f %f %f %d\n", k - 1, f[1], f[2], f[1] + 0.02 * (n - 1), f[2] + 0.01 * (n - 1), n
        for (p = 0; p < n; p++) printf "%f %f\n", f[1] + 0.02 * p, f[2] + 0.01 * p
    }
}' >"$work/set.txt"

for chunks in 1 3 4; do
    name=chunks-$chunks
    if ! "$lib/lay-out-chunks" "$work/cost.txt" "$work/set.txt" 30 1000 "$chunks" "$work/$name.report" \
            >"$work/$name.dat" 2>"$work/$name.err"; then
        fail "$name: lay-out-chunks" "$(cat "$work/$name.err")"
        continue
    fi
    read -r _ laid_chunks _ worst_ns worst_lon worst_lat _ <"$work/$name.report"
    [[ $laid_chunks == "$chunks" ]] || fail "$name: laid out in $chunks chunks" "$(cat "$work/$name.report")"
    if ! "$checker" --strict --cost-model "$work/cost.txt" "$work/$name.dat" >"$work/$name.check" 2>&1; then
        fail "$name: the file passes linesetcheck --strict" "$(cat "$work/$name.check")"
        continue
    fi
    step=$(grep -o 'slowest rebuild step: .*' "$work/$name.check")
    checker_ms=$(sed -n -E 's/.* about ([0-9.]+) ms.*/\1/p' <<<"$step")
    cell=$(sed -n -E 's/.*in view of the cell at longitude (-?[0-9.]+), latitude (-?[0-9.]+):.*/\1 \2/p' <<<"$step")
    # Within rounding: the checker prints milliseconds to three decimals.
    awk -v a="$checker_ms" -v b="$worst_ns" 'BEGIN { d = a * 1e6 - b; exit !(a != "" && d < 501 && d > -501) }' ||
        fail "$name: the checker's slowest step is the layout's" "layout $worst_ns ns; checker: $step"
    awk -v c="$cell" -v lon="$worst_lon" -v lat="$worst_lat" \
        'BEGIN { split(c, xy, " "); exit !(c != "" && xy[1] == lon && xy[2] == lat) }' ||
        fail "$name: the checker's worst cell is the layout's" "layout $worst_lon $worst_lat; checker: $step"
done

# The comparison can fail: a model with the clipping twice as dear moves the
# checker's estimate away from the layout's.
awk -F= '$1 == "CLIPPED_EDGE_NS" { printf "%s=%.6f\n", $1, $2 * 2; next } { print }' \
    "$work/cost.txt" >"$work/dearer.txt"
read -r _ _ _ worst_ns _ <"$work/chunks-3.report"
dearer_ms=$("$checker" --cost-model "$work/dearer.txt" "$work/chunks-3.dat" | sed -n -E 's/.* about ([0-9.]+) ms.*/\1/p')
awk -v a="$dearer_ms" -v b="$worst_ns" 'BEGIN { d = a * 1e6 - b; exit !(d > 501 || d < -501) }' ||
    fail "another model gives another estimate" "layout $worst_ns ns; checker $dearer_ms ms"

checks_end "linesetcheck and lay-out-chunks agree on the slowest step"
