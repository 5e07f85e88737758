#!/usr/bin/env bash
# The awk stages of scripts/make-data on small hand-made inputs: GMT's
# multi-segment text (or a user's converter input) to converter input, a
# user's polyline files to converter input read with every check, and what
# linesetcheck refuses of the result.
# Usage: pipeline_stages_test.sh <source dir> [<linesetcheck>]
set -uo pipefail
export LC_ALL=C

lib=$1/scripts/lib
checker=${2:-}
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

# The same cutting for a user's lines, read as converter input.
expect_cut() {
    local name=$1 options=$2 input=$3 expected=$4 actual
    # shellcheck disable=SC2086  # the options are words on purpose
    actual=$(printf '%b' "$input" | awk -v from=points -v join=0 $options -f "$lib/segments-to-points.awk")
    [[ $actual == "$(printf '%b' "$expected")" ]] ||
        fail "segments-to-points from=points: $name" "expected:
$(printf '%b' "$expected")
got:
$actual"
}

expect_cut "'#' lines open polylines; points are lon;lat" "" \
    "# first\n1;1\n2;1.5\n#\n3;3\n4;4\n" \
    "# 0\n1.000000;1.000000\n2.000000;1.500000\n# 1\n3.000000;3.000000\n4.000000;4.000000"
expect_cut "a word that only starts with '#' is a point, as the converter reads it; blank lines are skipped" "" \
    "# a\n1;1\n\n2;2\n#x;1.5\n" \
    "# 0\n1.000000;1.000000\n2.000000;2.000000\n0.000000;1.500000"
expect_cut "a user's line is cut by max_points, max_span and the antimeridian" "-v max_points=3 -v max_span=5" \
    "#\n170;1\n171;1\n172;1\n179;1\n-179;1\n" \
    "# 0\n170.000000;1.000000\n171.000000;1.000000\n172.000000;1.000000\n# 1\n172.000000;1.000000\n179.000000;1.000000\n180.000000;1.000000\n# 2\n-180.000000;1.000000\n-179.000000;1.000000"

# ---- antimeridian-copies.awk ------------------------------------------------

# expect_copies <case> <converter input> <expected output>
expect_copies() {
    local actual
    actual=$(printf '%b' "$2" | awk -v reach=4 -v stats="$work/copies" -f "$lib/antimeridian-copies.awk")
    [[ $actual == "$(printf '%b' "$3")" ]] || fail "antimeridian-copies: $1" "expected:
$(printf '%b' "$3")
got:
$actual"
}
expect_copies "a polyline far from 180 is written once" \
    "# 0\n10.5;1.5\n11;2\n" "# 0\n10.5;1.5\n11;2"
expect_copies "one east of -180 again at +360, one west of 180 again at -360, after the originals" \
    "# 0\n-179.5;65.5\n-178.25;66\n# 1\n10;10\n11;11\n# 0\n177;-17.8\n180;-18\n" \
    "# 0\n-179.5;65.5\n-178.25;66\n# 1\n10;10\n11;11\n# 0\n177;-17.8\n180;-18\n# 3\n180.500000;65.5\n181.750000;66\n# 4\n-183.000000;-17.8\n-180.000000;-18"
expect_copies "a polyline reaching the reach exactly is copied, one short of it not" \
    "# 0\n-177;1\n-176;1\n# 1\n175;1\n175.999999;1\n" \
    "# 0\n-177;1\n-176;1\n# 1\n175;1\n175.999999;1\n# 2\n183.000000;1\n184.000000;1"
[[ $(cat "$work/copies") == 1 ]] || fail "antimeridian-copies: the stats file holds the count of copies" "$(cat "$work/copies")"

# The reach make-data copies within is the plug-in's widest view box.
widest=$(sed -n 's/.*kWidestRange = \([0-9.]*\);.*/\1/p' "$1/plugin/display/map_window.h")
per_range=$(sed -n 's/.*kViewBoxReach = \([0-9.]*\);.*/\1/p' "$1/plugin/display/map_frame_layout.h")
copied=$(sed -n 's/^antimeridian_reach=//p' "$1/scripts/make-data")
awk -v a="$widest" -v b="$per_range" -v r="$copied" 'BEGIN { exit !(a * b == r && r > 0) }' ||
    fail "make-data's antimeridian reach is the widest range times the view box reach" \
        "kWidestRange '$widest' x kViewBoxReach '$per_range' against antimeridian_reach '$copied'"

# ---- user-lines.awk -------------------------------------------------------

# expect_user_lines <case> <file content> <expected converter input>
expect_user_lines() {
    local name=$1 actual
    printf '%b' "$2" >"$work/user.txt"
    actual=$(awk -f "$lib/user-lines.awk" "$work/user.txt" 2>&1)
    [[ $actual == "$(printf '%b' "$3")" ]] || fail "user-lines: $name" "expected:
$(printf '%b' "$3")
got:
$actual"
}
expect_user_lines "the converter's output becomes converter input" \
    "2\n0 1.0 2.0 3.0 4.0 2\n1.0 2.0\n3.0 4.0\n1 5.0 5.0 6.0 6.0 2\n5.0 5.0\n6.0 6.0\n" \
    "# 0\n1.0;2.0\n3.0;4.0\n# 1\n5.0;5.0\n6.0;6.0"
expect_user_lines "a line-set file becomes converter input" \
    "1 1 30\n7 -5.2 50.1 -4.9 50.4 2\n-5.2 50.1\n-4.9 50.4\n" \
    "# 0\n-5.2;50.1\n-4.9;50.4"
# Each case: what it breaks, the file, and the message that names the line.
bad_user_cases=(
    "a point line of three words|1 1 30\n0 1 1 2 2 2\n1 1 extra\n|:3: a point line"
    "a number with a comma|1 1 30\n0 1 1 2 2 2\n1,5 1\n2 2\n|:3: the point"
    "a number in exponent form|1 1 30\n0 1 1 2 2 2\n1e1 1\n2 2\n|:3: the point"
    "nan|1 1 30\n0 1 1 2 2 2\nnan 1\n2 2\n|:3: the point"
    "a count with a fraction|1 1 30\n0 1 1 2 2 2.5\n1 1\n2 2\n|:2: the point count"
    "a header of five fields|1 1 30\n0 1 1 2 2\n1 1\n2 2\n|:2: a polyline header"
    "fewer points than the header counts|1 1 30\n0 1 1 2 2 3\n1 1\n2 2\n|:4: the file ends 1 points short"
    "fewer polylines than the first line counts|2 1 30\n0 1 1 2 2 2\n1 1\n2 2\n|:4: the first line says 2 polylines"
)
for case in "${bad_user_cases[@]}"; do
    IFS='|' read -r name body message <<<"$case"
    printf '%b' "$body" >"$work/bad-user.txt"
    if awk -v name=mine.dat -f "$lib/user-lines.awk" "$work/bad-user.txt" >/dev/null 2>"$work/bad-user.err"; then
        fail "user-lines: $name fails"
    fi
    grep -q -F "mine.dat$message" "$work/bad-user.err" ||
        fail "user-lines: $name is reported as mine.dat$message" "$(cat "$work/bad-user.err")"
done

# ---- what linesetcheck refuses of make-data's output --------------------------

if [[ -n $checker ]]; then
    printf '%b' '2 1 30\n1 -5.2 50.1 -4.9 50.4 3\n-5.2 50.1\n-5.0 50.4\n-4.9 50.2\n0 10.0 53.5 10.5 53.5 2\n10.0 53.5\n10.5 53.5\n' \
        >"$work/good.dat"
    "$checker" --strict "$work/good.dat" >/dev/null 2>"$work/check" ||
        fail "linesetcheck: a sound file passes" "$(cat "$work/check")"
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
        "longitude no view reaches|1 1 30\n0 185.0 1.0 300.0 1.0 2\n185.0 1.0\n300.0 1.0\n"
        "one-point polyline|1 1 30\n0 1.0 1.0 1.0 1.0 1\n1.0 1.0\n"
        "empty file|"
    )
    for case in "${bad_cases[@]}"; do
        printf '%b' "${case#*|}" >"$work/bad.dat"
        "$checker" --strict "$work/bad.dat" >/dev/null 2>&1 && fail "linesetcheck --strict: rejects a ${case%%|*}"
    done
fi

checks_end "all pipeline stage checks passed"
