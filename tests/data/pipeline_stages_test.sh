#!/usr/bin/env bash
# The awk stages of scripts/make-data on small hand-made inputs: GMT's
# multi-segment text to converter input, the batching that evens out the
# polyline count, the merge of converter outputs and the line-set check.
# Usage: pipeline_stages_test.sh <source dir>
set -uo pipefail
export LC_ALL=C

lib=$1/scripts/lib
# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin pipeline-stages

# expect_points <case> <awk -v options> <GMT-style input> <expected output>
expect_points() {
    local name=$1 options=$2 input=$3 expected=$4 actual
    # shellcheck disable=SC2086  # the options are words on purpose
    actual=$(printf '%b' "$input" | awk $options -f "$lib/segments-to-points.awk")
    [[ $actual == "$(printf '%b' "$expected")" ]] ||
        fail "segments-to-points: $name" "expected:
$(printf '%b' "$expected")
got:
$actual"
}

# ---- segments-to-points.awk -----------------------------------------------

expect_points "pieces that meet end to start are joined, the shared point once" "" \
    "> a\n1\t1\n1.5\t1\n> b\n1.5\t1\n2\t1.25\n" \
    "# 0\n1.000000;1.000000\n1.500000;1.000000\n2.000000;1.250000"

expect_points "with join=0 GMT's pieces stay apart" "-v join=0" \
    "> a\n1\t1\n1.5\t1\n> b\n1.5\t1\n2\t1.25\n" \
    "# 0\n1.000000;1.000000\n1.500000;1.000000\n# 1\n1.500000;1.000000\n2.000000;1.250000"

expect_points "a closed ring cut into two pieces comes back as one closed line" "" \
    "> a\n1\t1\n1.5\t1\n1.5\t1.5\n> b\n1.5\t1.5\n1\t1.5\n1\t1\n" \
    "# 0\n1.000000;1.000000\n1.500000;1.000000\n1.500000;1.500000\n1.000000;1.500000\n1.000000;1.000000"

expect_points "an eastward edge across the antimeridian ends on it and resumes on the other side" "" \
    "> a\n179.5\t10\n-179.5\t12\n" \
    "# 0\n179.500000;10.000000\n180.000000;11.000000\n# 1\n-180.000000;11.000000\n-179.500000;12.000000"

expect_points "a westward crossing written with longitudes beyond 180 is folded and cut" "" \
    "> a\n181\t-20\n179\t-22\n" \
    "# 0\n-179.000000;-20.000000\n-180.000000;-21.000000\n# 1\n180.000000;-21.000000\n179.000000;-22.000000"

expect_points "a point at (0, 0), the gap marker, moves a millionth of a degree east" "" \
    "> a\n-0.5\t0\n0\t0\n0.5\t-0.0000001\n" \
    "# 0\n-0.500000;0.000000\n0.000001;0.000000\n0.500000;-0.000000"

expect_points "repeated points are dropped; one-point and empty pieces leave nothing" "-v join=0" \
    "> a\n> b\n3\t3\n> c\n4\t4\n4.0000001\t4\n4.5\t4\n> d\n" \
    "# 0\n4.000000;4.000000\n4.500000;4.000000"

expect_points "max_points cuts a line into polylines that share their end points" "-v max_points=3" \
    "> a\n1\t1\n1.1\t1\n1.2\t1\n1.3\t1\n1.4\t1\n" \
    "# 0\n1.000000;1.000000\n1.100000;1.000000\n1.200000;1.000000\n# 1\n1.200000;1.000000\n1.300000;1.000000\n1.400000;1.000000"

expect_points "max_span cuts before a box would grow wider than the span" "-v max_span=1" \
    "> a\n10\t1\n10.6\t1\n11.2\t1\n11.5\t1.2\n" \
    "# 0\n10.000000;1.000000\n10.600000;1.000000\n# 1\n10.600000;1.000000\n11.200000;1.000000\n11.500000;1.200000"

expect_points "a single edge longer than the span still forms a polyline" "-v max_span=1" \
    "> a\n10\t1\n13\t1\n" \
    "# 0\n10.000000;1.000000\n13.000000;1.000000"

expect_points "polylines whose box misses the region are left out, also across the antimeridian" \
    "-v west=170 -v east=190 -v south=50 -v north=70" \
    "> in\n175\t60\n176\t60\n> wrapped\n-175\t60\n-176\t60\n> south\n175\t40\n176\t40\n> west\n100\t60\n101\t60\n" \
    "# 0\n175.000000;60.000000\n176.000000;60.000000\n# 1\n-175.000000;60.000000\n-176.000000;60.000000"

printf '> a\n1\t1\n2\t2\n> b\n5\t5\n6\t6\n7\t7\n' |
    awk -v max_span=10 -v stats="$work/stats" -f "$lib/segments-to-points.awk" >/dev/null
[[ $(cat "$work/stats") == "2 5" ]] || fail "segments-to-points: stats file holds 'polylines points'" "$(cat "$work/stats")"

# ---- points-to-batches.awk ------------------------------------------------

# Seven polylines: two-point ones and three-point ones, 17 points.
{
    for i in 0 1 2 3; do printf '# %d\n%d.0;1.0\n%d.5;1.0\n' "$i" "$i" "$i"; done
    for i in 4 5 6; do printf '# %d\n%d.0;2.0\n%d.5;2.0\n%d.5;2.5\n' "$i" "$i" "$i" "$i"; done
} >"$work/seven.points"

# chunk_size 3 gives 3 chunks: 7 polylines become 9, cut from the longer ones.
awk -v chunk_size=3 -v batch_lines=1000 -v prefix="$work/even-" -v stats="$work/even.stats" \
    -f "$lib/points-to-batches.awk" "$work/seven.points" "$work/seven.points"
[[ $(cat "$work/even.stats") == "9 19 3 1" ]] ||
    fail "points-to-batches: 7 polylines in chunks of 3 become 9 in 3 chunks" "$(cat "$work/even.stats")"
expected_even=$(printf '# 4\n4.0;2.0\n4.5;2.0\n# 5\n4.5;2.0\n4.5;2.5\n# 6\n5.0;2.0\n5.5;2.0\n# 7\n5.5;2.0\n5.5;2.5')
[[ $(sed -n 13,24p "$work/even-001.in") == "$expected_even" ]] ||
    fail "points-to-batches: the first three-point polylines are cut at their middle point" "$(cat "$work/even-001.in")"
[[ $(grep -c '^# ' "$work/even-001.in") == 9 && $(cat "$work/even-001.expect") == "28 9" ]] ||
    fail "points-to-batches: batch holds 9 groups in 28 lines" "$(cat "$work/even-001.expect")"

# A point budget sets the chunk count when it asks for more chunks than the
# polyline limit: 17 points in chunks of about 6 points are 3 chunks.
awk -v chunk_size=100 -v chunk_points=6 -v batch_lines=1000 -v prefix="$work/budget-" -v stats="$work/budget.stats" \
    -f "$lib/points-to-batches.awk" "$work/seven.points" "$work/seven.points"
[[ $(cat "$work/budget.stats") == "9 19 3 1" ]] ||
    fail "points-to-batches: 17 points in chunks of about 6 points give 3 chunks" "$(cat "$work/budget.stats")"
# ... and never more chunks than polylines.
awk -v chunk_size=100 -v chunk_points=1 -v batch_lines=1000 -v prefix="$work/tiny-" -v stats="$work/tiny.stats" \
    -f "$lib/points-to-batches.awk" "$work/seven.points" "$work/seven.points"
[[ $(cat "$work/tiny.stats") == "7 17 7 1" ]] ||
    fail "points-to-batches: a point budget below one polyline gives one chunk per polyline" "$(cat "$work/tiny.stats")"

# Only two-point polylines left to cut: a midpoint is inserted.
printf '# 0\n0.0;0.5\n1.0;1.5\n# 1\n2.0;2.0\n3.0;3.0\n# 2\n4.0;4.0\n5.0;5.0\n' >"$work/short.points"
awk -v chunk_size=2 -v prefix="$work/short-" -v stats="$work/short.stats" \
    -f "$lib/points-to-batches.awk" "$work/short.points" "$work/short.points"
[[ $(cat "$work/short.stats") == "4 8 2 1" && $(sed -n 1,6p "$work/short-001.in") == "$(printf '# 0\n0.0;0.5\n0.500000;1.000000\n# 1\n0.500000;1.000000\n1.0;1.5')" ]] ||
    fail "points-to-batches: a two-point polyline is cut at an inserted midpoint" "$(cat "$work/short.stats" "$work/short-001.in")"

# A count that is already a multiple is left alone; batches end on polyline boundaries.
awk -v chunk_size=7 -v batch_lines=10 -v prefix="$work/batch-" -v stats="$work/batch.stats" \
    -f "$lib/points-to-batches.awk" "$work/seven.points" "$work/seven.points"
[[ $(cat "$work/batch.stats") == "7 17 1 3" ]] ||
    fail "points-to-batches: 7 polylines in one chunk, 10-line batches give 3 batches" "$(cat "$work/batch.stats")"
[[ $(cat "$work"/batch-00[123].expect | tr '\n' ' ') == "9 3 7 2 8 2 " ]] ||
    fail "points-to-batches: each batch ends on a polyline boundary" "$(cat "$work"/batch-*.expect)"
[[ $(cat "$work"/batch-00[123].in) == "$(awk '/^#/{print "# " n++; next} {print}' "$work/seven.points")" ]] ||
    fail "points-to-batches: batches together hold the input, renumbered"

: >"$work/empty.points"
awk -v prefix="$work/empty-" -v stats="$work/empty.stats" -f "$lib/points-to-batches.awk" \
    "$work/empty.points" "$work/empty.points"
[[ $(cat "$work/empty.stats") == "0 0 1 0" && ! -e $work/empty-001.in ]] ||
    fail "points-to-batches: empty input gives no batch and one chunk" "$(cat "$work/empty.stats")"

# ---- merge-batches.awk ----------------------------------------------------

printf '2\n0 1.000000 1.000000 2.000000 2.000000 2\n1.000000 1.000000\n2.000000 2.000000\n1 3.000000 3.000000 3.500000 3.000000 2\n3.000000 3.000000\n3.500000 3.000000\n' >"$work/a.txt"
printf '1\n0 -1.000000 -1.000000 -0.500000 -1.000000 2\n-1.000000 -1.000000\n-0.500000 -1.000000\n' >"$work/b.txt"
merged=$(awk -v polylines=3 -v chunks=3 -v threshold=30 -f "$lib/merge-batches.awk" "$work/a.txt" "$work/b.txt")
[[ $merged == "$(printf '3 3 30\n0 1.000000 1.000000 2.000000 2.000000 2\n1.000000 1.000000\n2.000000 2.000000\n1 3.000000 3.000000 3.500000 3.000000 2\n3.000000 3.000000\n3.500000 3.000000\n2 -1.000000 -1.000000 -0.500000 -1.000000 2\n-1.000000 -1.000000\n-0.500000 -1.000000')" ]] ||
    fail "merge-batches: set header first, ids run on across batches" "$merged"
awk -v polylines=4 -v chunks=1 -v threshold=30 -f "$lib/merge-batches.awk" "$work/a.txt" "$work/b.txt" \
    >/dev/null 2>&1 && fail "merge-batches: fewer polylines than expected fails"
printf '1\n0 1.0 1.0 2.0 2.0 2\nProblem\n' >"$work/bad.txt"
awk -v polylines=1 -v chunks=1 -v threshold=30 -f "$lib/merge-batches.awk" "$work/bad.txt" \
    >/dev/null 2>&1 && fail "merge-batches: a line of neither shape fails"

# ---- check-lineset.awk ----------------------------------------------------

good='2 1 30\n1 -5.2 50.1 -4.9 50.4 3\n-5.2 50.1\n-5.0 50.4\n-4.9 50.2\n0 10.0 53.5 10.5 53.5 2\n10.0 53.5\n10.5 53.5\n'
printf '%b' "$good" >"$work/good.dat"
summary=$(awk -v near="-5.2 50.1" -v radius=0.01 -f "$lib/check-lineset.awk" "$work/good.dat")
[[ $summary == "2 5 1 30" ]] || fail "check-lineset: a sound file passes with its summary" "$summary"
awk -v near="-5.2 51.1" -f "$lib/check-lineset.awk" "$work/good.dat" >/dev/null 2>&1 &&
    fail "check-lineset: a missing expected point fails"

# Each case: what it breaks, then the file.
bad_cases=(
    "box that is not the box of its points|1 1 30\n0 0.5 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n"
    "fewer points than the header counts|1 1 30\n0 1.0 1.0 2.0 2.0 3\n1.0 1.0\n2.0 2.0\n"
    "fewer polylines than the set header counts|2 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n"
    "text after the last polyline|1 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n\n"
    "chunk count that does not divide the polyline count|2 3 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n"
    "chunk count 0|0 0 30\n"
    "set header of two fields|0 1\n"
    "tab between fields|1 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0\t1.0\n2.0 2.0\n"
    "point at (0, 0)|1 1 30\n0 0.0 0.0 2.0 2.0 2\n0.0 0.0\n2.0 2.0\n"
    "edge across the antimeridian|1 1 30\n0 -179.5 1.0 179.5 1.0 2\n179.5 1.0\n-179.5 1.0\n"
    "longitude beyond 180|1 1 30\n0 179.0 1.0 181.0 1.0 2\n179.0 1.0\n181.0 1.0\n"
    "one-point polyline|1 1 30\n0 1.0 1.0 1.0 1.0 1\n1.0 1.0\n"
    "empty file|"
)
for case in "${bad_cases[@]}"; do
    printf '%b' "${case#*|}" >"$work/bad.dat"
    awk -f "$lib/check-lineset.awk" "$work/bad.dat" >/dev/null 2>&1 &&
        fail "check-lineset: rejects a ${case%%|*}"
done

checks_end "all pipeline stage checks passed"
