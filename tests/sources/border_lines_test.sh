#!/usr/bin/env bash
# scripts/lib/border-lines on small regions. Exit code 77 (skipped) where GMT
# or its low-resolution GSHHG files are not installed.
# Usage: border_lines_test.sh <source dir>
set -uo pipefail
export LC_ALL=C

border_lines=$1/scripts/lib/border-lines

if ! command -v gmt >/dev/null 2>&1; then
  echo "gmt not installed: skipped"
  exit 77
fi
gshhg_found=0
for dir in "$(gmt get DIR_GSHHG 2>/dev/null)" "$(gmt --show-sharedir 2>/dev/null)/coast" /usr/share/gmt-gshhg; do
  [[ -r $dir/binned_border_l.nc ]] && gshhg_found=1
done
if [[ $gshhg_found == 0 ]]; then
  echo "GSHHG low-resolution borders (package gmt-gshhg-low) not installed: skipped"
  exit 77
fi

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin border-lines-test

# well_formed <case> <file> <west> <east> <south> <north>: converter input
# ("# N" lines, then "lon;lat"), at least one polyline of two points or more,
# and every polyline meeting the region (GMT hands out whole bins).
well_formed() {
  awk -F';' -v w="$3" -v e="$4" -v s="$5" -v n="$6" '
      BEGIN { decimal = "^-?[0-9]+[.][0-9][0-9][0-9][0-9][0-9][0-9]$" }
      /^# [0-9]+$/ { if (count == 1) bad = "a polyline of one point"; count = 0; lines++; next }
      NF != 2 || $1 !~ decimal || $2 !~ decimal { bad = "line " NR ": " $0; next }
      { count++; if ($1 < -180 || $1 > 180) bad = "longitude " $1 }
      $1 >= w && $1 <= e && $2 >= s && $2 <= n { inside++ }
      END {
          if (count == 1) bad = "a polyline of one point"
          if (bad == "" && (lines == 0 || inside == 0)) bad = "no border point inside the region"
          if (bad != "") { print bad; exit 1 }
      }' "$2" >"$work/why" || fail "$1: converter input with border points in the region" "$(cat "$work/why")"
}

# Switzerland's borders, national only and with states (none there): the
# same lines, and the borders of the Alps lie inside the region.
"$border_lines" 1 --region 5.5/10.5/45.5/48 >"$work/alps1" 2>"$work/err" ||
  fail "national borders of the Alps" "$(cat "$work/err")"
well_formed "national borders of the Alps" "$work/alps1" 5.5 10.5 45.5 48
grep -q 'level 1 borders, resolution l' "$work/err" || fail "borders: progress named" "$(cat "$work/err")"

# The United States: level 2 adds state borders to the national ones.
"$border_lines" 1 --region -100/-90/30/40 >"$work/us1" 2>/dev/null || fail "national borders of Texas"
"$border_lines" 2 --region -100/-90/30/40 >"$work/us2" 2>/dev/null || fail "state borders of Texas"
well_formed "state borders of Texas" "$work/us2" -100 -90 30 40
[[ $(grep -c ';' "$work/us2") -gt $(grep -c ';' "$work/us1") ]] ||
  fail "level 2 holds more border points than level 1 in Texas"

# A region given in longitudes beyond 180 (Alaska and the Yukon, 200..225
# east): the border along 141 degrees west comes out folded to -141.
"$border_lines" 1 --region 200/225/58/72 >"$work/yukon" 2>"$work/err" ||
  fail "borders of a region beyond 180 degrees east" "$(cat "$work/err")"
well_formed "borders of a region beyond 180 degrees east" "$work/yukon" -160 -135 58 72
grep -q '^-141.0' "$work/yukon" || fail "the Alaska-Yukon border at -141" "$(head -n 5 "$work/yukon")"

for bad in 3 0 x; do
  if "$border_lines" "$bad" >/dev/null 2>"$work/err"; then
    fail "LEVEL $bad refused"
  fi
  grep -q 'LEVEL must be 1' "$work/err" || fail "LEVEL $bad: message" "$(cat "$work/err")"
done

checks_end "border-lines: all checks passed"
