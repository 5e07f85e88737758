#!/usr/bin/env bash
# The chunk layout of scripts/lib/lay-out-chunks on small hand-made line
# sets, with cost models made for each case: the budget rule (the fewest
# chunks whose estimated slowest step fits), the terms of the estimate, the
# grid of view centres, the interleaving of areas over the chunks and the
# evening out of the polyline count.
# Usage: chunk_layout_test.sh <source dir>
set -uo pipefail
export LC_ALL=C

lib=$1/scripts/lib
# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin chunk-layout

# cost_model <file> STEP BOX ENTERED EDGE [RELEASED [DRAWN]]: a model with
# the widest view box reaching 4 degrees and a grid of 0.5 degrees, as the
# real one (RELEASED and DRAWN 0 unless given).
cost_model() {
    printf '# made for a test\nVIEW_HALF_WIDTH_DEG=4.0\nGRID_CELL_DEG=0.5\n\nSTEP_NS=%s\nBOX_TEST_NS=%s\nENTERED_LINE_NS=%s\nRELEASED_LINE_NS=%s\nCLIPPED_EDGE_NS=%s\nDRAWN_EDGE_NS=%s\n' \
        "$2" "$3" "$4" "${6:-0}" "$5" "${7:-0}" >"$1"
}
# Only the edges in view cost: a microsecond each.
cost_model "$work/edges.cost" 0 0 0 1000

# polyline X Y EDGES: one record of converter output, a line of EDGES + 1
# points eastwards from (X, Y) in steps of 0.01 degrees.
polyline() {
    awk -v x="$1" -v y="$2" -v n="$(($3 + 1))" 'BEGIN {
        printf "0 %f %f %f %f %d\n", x, y, x + 0.01 * (n - 1), y, n
        for (k = 0; k < n; k++) printf "%f %f\n", x + 0.01 * k, y
    }'
}
# converter_output FILE then lines "X Y EDGES" on standard input.
converter_output() {
    local out=$1 x y edges body
    body=$(while read -r x y edges; do polyline "$x" "$y" "$edges"; done)
    { grep -c '^0 ' <<<"$body"; printf '%s\n' "$body"; } >"$out"
}

# layout <name> <cost model> <converter output> <budget ms> [chunks]: runs
# the stage into $work/<name>.dat and reads its report into
# polylines chunks chunk_size worst_ns.
layout() {
    local name=$1
    if ! "$lib/lay-out-chunks" "$2" "$3" 30 "$4" "${5:-0}" "$work/$name.report" >"$work/$name.dat" \
            2>"$work/$name.err"; then
        fail "$name: lay-out-chunks failed" "$(cat "$work/$name.err")"
        return 1
    fi
    read -r polylines chunks chunk_size worst_ns _ <"$work/$name.report"
    local summary
    summary=$(awk -f "$lib/check-lineset.awk" "$work/$name.dat" 2>&1) ||
        fail "$name: the file written fails the line-set check" "$summary"
    return 0
}

# ---- the budget rule --------------------------------------------------------

# Twelve polylines of two edges at one place: 24 edges in view, 24 us in one
# chunk. Each case: budget in ms, then the chunks and the slowest step (ns)
# that must come out: the fewest chunks that fit, and no fewer.
printf '10 50 2\n%.0s' {1..12} | converter_output "$work/twelve.txt"
budget_cases=(
    "0.024 1 24000"
    "0.1 1 24000"
    "0.0239 2 12000"
    "0.012 2 12000"
    "0.0119 3 8000"
    "0.006 4 6000"
    "0.002 12 2000"
)
for case in "${budget_cases[@]}"; do
    read -r budget want_chunks want_worst <<<"$case"
    layout "budget-$budget" "$work/edges.cost" "$work/twelve.txt" "$budget" || continue
    [[ $chunks == "$want_chunks" && $worst_ns == "$want_worst" && $polylines == 12 ]] ||
        fail "budget $budget ms: $want_chunks chunks with a slowest step of $want_worst ns" \
            "got $chunks chunks, $worst_ns ns, $polylines polylines"
done
[[ $(head -n 1 "$work/budget-0.0119.dat") == "12 3 30" ]] ||
    fail "budget rule: the set header carries the polylines, the chunks and the threshold" \
        "$(head -n 1 "$work/budget-0.0119.dat")"

# A budget below a single polyline's cost gives one chunk per polyline, the
# most there can be.
layout "budget-below-one" "$work/edges.cost" "$work/twelve.txt" 0.001 &&
    [[ $chunks == 12 ]] || fail "a budget no layout meets: one polyline per chunk" "got $chunks chunks"

# ---- the terms of the estimate ---------------------------------------------

# Ten polylines of one edge, ten degrees apart: no view box holds two.
printf '%s 50 1\n' -50 -40 -30 -20 -10 0 10 20 30 40 | converter_output "$work/apart.txt"
# Each case: step, box test, entered line, edge (ns), chunks asked for, and
# the slowest step that must be estimated.
term_cases=(
    "500 0 0 0 1 500"
    "0 100 0 0 1 1000"
    "0 100 0 0 2 500"
    "0 0 70 0 1 70"
    "0 0 0 9 1 9"
    "5 100 70 9 2 584"
)
for case in "${term_cases[@]}"; do
    read -r step box entered edge asked want <<<"$case"
    cost_model "$work/terms.cost" "$step" "$box" "$entered" "$edge"
    layout "terms" "$work/terms.cost" "$work/apart.txt" 1000 "$asked" || continue
    [[ $worst_ns == "$want" ]] ||
        fail "estimate with step $step, box test $box, entered line $entered, edge $edge in $asked chunks: $want ns" \
            "got $worst_ns ns"
done

# The first step of a rebuild also releases the copies of the rebuild
# before, those of every chunk in view: twelve polylines of two edges at one
# place in two chunks cost 12 us a step, and the first 12 x 100 ns more.
cost_model "$work/release.cost" 0 0 0 1000 100
layout "release" "$work/release.cost" "$work/twelve.txt" 1000 2 &&
    [[ $worst_ns == 13200 ]] || fail "the first step releases every copy in view" "got $worst_ns ns"
layout "release-one" "$work/release.cost" "$work/twelve.txt" 1000 1 &&
    [[ $worst_ns == 25200 ]] || fail "in one chunk the step releases and enters every polyline" "got $worst_ns ns"
# The budget counts the release: 12.5 us do not hold two chunks.
layout "release-budget" "$work/release.cost" "$work/twelve.txt" 0.0125 &&
    [[ $chunks == 3 ]] || fail "the budget rule counts the release of the first step" "got $chunks chunks, $worst_ns ns"

# Every frame of the rebuild draws what is in view, of all chunks: 24 edges
# drawn at 10 ns each on top of each chunk's 12 us.
cost_model "$work/drawn.cost" 0 0 0 1000 0 10
layout "drawn" "$work/drawn.cost" "$work/twelve.txt" 1000 2 &&
    [[ $worst_ns == 12240 ]] || fail "each frame draws every edge in view" "got $worst_ns ns"

# A step in the budget that costs more than the budget itself cannot fit.
cost_model "$work/slow-step.cost" 5000000 0 0 0
"$lib/lay-out-chunks" "$work/slow-step.cost" "$work/apart.txt" 30 4 0 "$work/slow.report" >/dev/null 2>"$work/slow.err" &&
    fail "a frame budget below the cost of an empty step is refused"
grep -q 'below the cost of an empty step' "$work/slow.err" ||
    fail "the refusal says that the budget is below an empty step" "$(cat "$work/slow.err")"

# Drawing what is in view and releasing the copies of the rebuild before
# cost every step as much whatever the chunk count, as do the step and one
# box test. Over the budget, no count fits: the stage refuses at once,
# before trying any count (trying them all, up to one per polyline, took
# hours on a large set), and says why. 400 two-edge polylines at one place,
# each clipped edge 1 us. Each case: step, box test, drawn edge and released
# line (ns), the budget, then "refused" with the floor, its drawing, its
# releasing and its step with a box test (ms); "fits" for a search that
# still finds a count that fits; or the chunks of the fall-back.
printf '10 50 2\n%.0s' {1..400} | converter_output "$work/crowd.txt"
floor_cases=(
    "0 0 50 0 0.03 refused 0.04 0.04 0 0"
    "0 0 0 100 0.03 refused 0.04 0 0.04 0"
    "0 0 25 50 0.0399 refused 0.04 0.02 0.02 0"
    "2000 1000 50 0 0.0425 refused 0.043 0.04 0 0.003"
    "0 0 50 0 0.045 fits"
    "0 0 25 50 0.045 fits"
    "2000 1000 50 0 0.0435 400"
)
for case in "${floor_cases[@]}"; do
    read -r step box drawn released budget outcome floor_ms drawn_ms released_ms fixed_ms <<<"$case"
    cost_model "$work/floor.cost" "$step" "$box" 0 1000 "$released" "$drawn"
    what="step $step, box test $box, drawn edge $drawn, released line $released, budget $budget ms"
    if [[ $outcome == refused ]]; then
        if "$lib/lay-out-chunks" "$work/floor.cost" "$work/crowd.txt" 30 "$budget" 0 "$work/floor.report" \
                >/dev/null 2>"$work/floor.err"; then
            fail "$what: no count can fit, so the layout is refused" "$(cat "$work/floor.err")"
            continue
        fi
        message=$(cat "$work/floor.err")
        for part in "frame budget of $budget ms" "cell at 6 46" "at least $floor_ms ms" \
                "drawing the edges in view $drawn_ms ms" "releasing the copies of the rebuild before $released_ms ms" \
                "the step and a box test $fixed_ms ms" "larger --frame-budget (over $floor_ms ms)" "coarser"; do
            [[ $message == *"$part"* ]] || fail "$what: the refusal says '$part'" "$message"
        done
        ! grep -q 'chunks: slowest step' "$work/floor.err" ||
            fail "$what: the refusal comes before any chunk count is tried" "$message"
    else
        layout "floor" "$work/floor.cost" "$work/crowd.txt" "$budget" || continue
        if [[ $outcome == fits ]]; then
            found=$chunks found_ns=$worst_ns
            layout "floor-fewer" "$work/floor.cost" "$work/crowd.txt" 1000 $((found - 1)) || continue
            awk -v w="$found_ns" -v f="$worst_ns" -v b="$budget" 'BEGIN { exit !(w <= b * 1e6 && f > b * 1e6) }' ||
                fail "$what: a count that fits, and one fewer does not" \
                    "$found chunks: $found_ns ns, $((found - 1)): $worst_ns ns"
        else
            [[ $chunks == "$outcome" ]] || fail "$what: $outcome chunks" "got $chunks chunks, $worst_ns ns"
        fi
    fi
done
# Above the floor but with no count that fits, the finest layout is still
# the fall-back, and it says so.
grep -q 'no layout meets the budget of 0.0435 ms; one polyline per chunk' "$work/floor.err" ||
    fail "a budget over the floor that no count meets falls back to one polyline per chunk" "$(cat "$work/floor.err")"

# The search for a layout of many chunks finds the count a count-by-count
# search finds: the first from one chunk up whose estimate, forced, fits the
# budget. 1200 polylines of 2 to 4 edges in two areas a degree apart: evening
# out the count cuts a different number of them at each count, so the
# estimate zigzags (38 chunks cost more than 37) and a plain bisection would
# miss the fewest. With the drawing of 3600 edges in view taking most of the
# budget, the bound the search starts from is far below the count, so a
# count-by-count search tries ten times as many counts. Each case: the cost
# of a drawn edge (ns), the budget (ms), and the most counts to try.
awk 'BEGIN { for (k = 0; k < 1200; k++) printf "%s %s %d\n", (k % 3 ? 10 : 11), (k % 3 ? 50 : 50.7), 2 + k % 3 }' |
    converter_output "$work/many.txt"
search_cases=(
    "0 0.1 12"
    "0 0.07 12"
    "0 0.13 12"
    "100 0.4 25"
)
for case in "${search_cases[@]}"; do
    read -r drawn budget most_tries <<<"$case"
    cost_model "$work/many.cost" 0 0 0 1000 0 "$drawn"
    name="many-$drawn-$budget"
    layout "$name" "$work/many.cost" "$work/many.txt" "$budget" || continue
    found=$chunks found_ns=$worst_ns
    linear=0 linear_ns=
    for ((n = 1; n <= 1200; n++)); do
        layout "many-forced" "$work/many.cost" "$work/many.txt" 1000 "$n" || break
        if awk -v w="$worst_ns" -v b="$budget" 'BEGIN { exit !(w <= b * 1e6) }'; then linear=$n linear_ns=$worst_ns; break; fi
    done
    [[ $found == "$linear" && $found_ns == "$linear_ns" ]] ||
        fail "drawn edge $drawn ns, budget $budget ms: the search finds the fewest chunks that fit, $linear ($linear_ns ns)" \
            "found $found ($found_ns ns)"
    tries=$(grep -c 'chunks: slowest step' "$work/$name.err")
    ((tries <= most_tries)) ||
        fail "drawn edge $drawn ns, budget $budget ms: $found chunks take at most $most_tries estimates" "took $tries"
    grep -q "^lay-out-chunks: $found chunks: slowest step $(awk -v w="$found_ns" 'BEGIN { printf "%.2f", w / 1e6 }') ms\$" \
            "$work/$name.err" || fail "drawn edge $drawn ns, budget $budget ms: each count tried is reported" \
        "$(cat "$work/$name.err")"
done

# ---- the grid of view centres ----------------------------------------------

# Two one-edge polylines (0.01 degrees long) a gap apart in longitude. View
# boxes reach 4 degrees, so centres between them see both when the gap is
# below 8 degrees. The grid counts every centre of a 0.5-degree cell, so it
# also sees both a little beyond: up to 8.39 degrees here, where the cell
# from longitude 4 to 4.5 still reaches both. The estimate bounds every centre.
grid_cases=(
    "7.9 2000"
    "8.3 2000"
    "8.45 1000"
    "20 1000"
)
for case in "${grid_cases[@]}"; do
    read -r gap want <<<"$case"
    printf '0.1 50.1 1\n%s 50.1 1\n' "$(awk -v g="$gap" 'BEGIN { print 0.11 + g }')" | converter_output "$work/pair.txt"
    layout "grid" "$work/edges.cost" "$work/pair.txt" 1000 || continue
    [[ $worst_ns == "$want" ]] || fail "two polylines $gap degrees apart: slowest step $want ns" "got $worst_ns ns"
done
# The same in latitude, near the south-west corner of the grid.
printf '%s\n' '-179.9 -89.9 1' '-179.9 -81.9 1' | converter_output "$work/corner.txt"
layout "corner" "$work/edges.cost" "$work/corner.txt" 1000 &&
    [[ $worst_ns == 2000 ]] || fail "polylines 8 degrees apart in latitude at the grid's corner are seen together" \
        "got $worst_ns ns"

# ---- interleaving ------------------------------------------------------------

# Area A (Baltic), then area B (Patagonia), then A again, as input order:
# 12 polylines in A, 6 in B. With 3 chunks each chunk must hold 4 of A and
# 2 of B, not a block of either.
{
    printf '20 60 3\n%.0s' {1..6}
    printf -- '-70 -50 3\n%.0s' {1..6}
    printf '20.5 60.5 3\n%.0s' {1..6}
} | converter_output "$work/areas.txt"
layout "areas" "$work/edges.cost" "$work/areas.txt" 1000 3 &&
    awk -v size="$chunk_size" '
        NR == 1 { next }
        NF == 6 {
            chunk = int($1 / size)
            area = ($2 > 0) ? "A" : "B"
            held[chunk, area]++
        }
        END {
            for (c = 0; c < 3; c++) if (held[c, "A"] != 4 || held[c, "B"] != 2) bad = bad " chunk " c ": " held[c, "A"] + 0 " A, " held[c, "B"] + 0 " B;"
            if (bad != "") { print bad; exit 1 }
        }' "$work/areas.dat" >"$work/areas.share" ||
    fail "three chunks each hold an even share of both areas" "$(cat "$work/areas.share")"
# The ids of the file are its positions.
awk 'NR > 1 && NF == 6 && $1 != n++ { exit 1 }' "$work/areas.dat" ||
    fail "polylines are numbered from 0 in file order"
# Chosen by budget, the same sharing makes the steps even: 18 polylines of 3
# edges, 36 of them in view of A: 3 chunks of 12 us.
layout "areas-budget" "$work/edges.cost" "$work/areas.txt" 0.012 &&
    [[ $chunks == 3 && $worst_ns == 12000 ]] ||
    fail "areas by budget: 3 chunks of 12 us each" "got $chunks chunks, $worst_ns ns"
# Every point of the input is in the output.
[[ $(awk 'NR > 1 && NF == 2' "$work/areas.dat" | sort) == "$(awk 'NR > 1 && NF == 2' "$work/areas.txt" | sort)" ]] ||
    fail "interleaving keeps every point"

# ---- evening out the count ---------------------------------------------------

# Seven polylines into 3 chunks become 9: two of them are cut in two at
# their middle point, the halves sharing it; a file of two-point polylines
# gets inserted midpoints instead.
printf '%s\n' "0 10 2" "1 10 1" "2 10 4" "3 10 1" "4 10 1" "5 10 1" "6 10 1" | converter_output "$work/seven.txt"
if layout "seven" "$work/edges.cost" "$work/seven.txt" 1000 3; then
    [[ $polylines == 9 && $chunk_size == 3 ]] || fail "7 polylines in 3 chunks become 9 in chunks of 3" "got $polylines in $chunk_size"
    # 3 + 2 + 5 + 4 * 2 points, and the two cut ones add one shared point each.
    points=$(awk 'NR > 1 && NF == 2' "$work/seven.dat" | wc -l)
    [[ $points == 20 ]] || fail "cutting at the middle point shares it: 20 points" "got $points"
    grep -q '^[0-9]* 0.000000 10.000000 0.010000 10.000000 2$' "$work/seven.dat" &&
    grep -q '^[0-9]* 0.010000 10.000000 0.020000 10.000000 2$' "$work/seven.dat" ||
        fail "the three-point polyline is cut into (0, 0.01) and (0.01, 0.02)" "$(cat "$work/seven.dat")"
fi
printf '%s\n' "0 10 1" "1 10 1" "2 10 1" "3 10 1" "4 10 1" | converter_output "$work/two.txt"
if layout "two" "$work/edges.cost" "$work/two.txt" 1000 3; then
    [[ $polylines == 6 ]] || fail "5 two-point polylines in 3 chunks become 6" "got $polylines"
    grep -q '^0.005000 10.000000$' "$work/two.dat" || fail "a two-point polyline is cut at an inserted midpoint" \
        "$(cat "$work/two.dat")"
fi

# An empty set: one chunk, no polylines.
printf '0\n' >"$work/empty.txt"
layout "empty" "$work/edges.cost" "$work/empty.txt" 4 &&
    [[ $(cat "$work/empty.dat") == "0 1 30" ]] || fail "an empty set is '0 1 30'" "$(cat "$work/empty.dat")"

# A cost model without one of its constants is refused.
grep -v CLIPPED_EDGE_NS "$work/edges.cost" >"$work/short.cost"
"$lib/lay-out-chunks" "$work/short.cost" "$work/twelve.txt" 30 4 0 "$work/short.report" >/dev/null 2>"$work/short.err" &&
    fail "a cost model without CLIPPED_EDGE_NS is refused"
grep -q 'no CLIPPED_EDGE_NS' "$work/short.err" || fail "the refusal names the missing constant" "$(cat "$work/short.err")"

# The real model's file holds every constant the stage needs.
layout "real-model" "$lib/rebuild-cost.txt" "$work/twelve.txt" 4 && [[ $chunks == 1 ]] ||
    fail "the real cost model lays out twelve small polylines in one chunk" "got $chunks chunks"

checks_end "all chunk layout checks passed"
