#!/usr/bin/env bash
# The awk stage of scripts/make-data on small hand-made inputs: a user's
# polyline files to converter input read with every check, and what
# linesetcheck refuses of the result. The shaping of lines has its own
# tests (tests/linesetshape).
# Usage: pipeline_stages_test.sh <source dir> [<linesetcheck>]
set -uo pipefail
export LC_ALL=C

lib=$1/scripts/lib
checker=${2:-}
# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin pipeline-stages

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
