#!/usr/bin/env bash
# Throughput and peak memory of linesetconv against an awk script doing
# the same rewrite (rewrite.awk), on a generated input of POINTS points in
# "#" groups of 1 to 200 points.
#
#   bench/linesetconv/run.sh [LINESETCONV] [POINTS]
#
# LINESETCONV defaults to the linux-i386 build tree's program, POINTS to
# 5000000. Wall time and peak resident memory come from /usr/bin/time -v;
# without it, from bash's clock and the kernel's high-water mark (VmHWM)
# sampled while the program runs. Where valgrind is installed (and
# CALLGRIND is not 0), the instructions per point of the whole program on
# the same POINTS points follow, counted by callgrind (a figure that does
# not depend on the load of a shared machine), beside those of
# linesetconv_limit, which does only the unavoidable work of the same
# output (LIMIT names it; by default it is looked for in the build tree
# beside LINESETCONV, where building bench_linesetconv puts it), and their
# ratio. The limit's output must be identical too. Last, the median wall
# time of RUNS runs (default 5) of each, by bash's clock, and their ratio:
# the runs alternate, the converter then the limit, so that a change in the
# machine's load falls on both. Both are started alike, from this shell
# with the null device as standard input, output and error, and both
# replace an output file that an earlier run wrote.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
converter=${1:-$here/../../build/linux-i386/linesetconv}
points=${2:-5000000}
awk_program=${AWK:-awk}
[[ -x $converter ]] || { echo "run.sh: no converter at $converter (build the linesetconv target)" >&2; exit 1; }
converter=$(cd "$(dirname "$converter")" && pwd)/$(basename "$converter")
limit=${LIMIT:-$(dirname "$converter")/bench/linesetconv/linesetconv_limit}
[[ -e $limit ]] && limit=$(cd "$(dirname "$limit")" && pwd)/$(basename "$limit")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# make_input POINTS: the input, on standard output.
make_input() {
"$awk_program" -v points="$1" 'BEGIN {
  srand(20240601)
  n = 0
  while (n < points) {
    print "# polyline"
    k = 1 + int(rand() * 200)
    x = rand() * 360 - 180
    y = rand() * 180 - 90
    for (i = 0; i < k && n < points; i++) {
      x += rand() * 0.02 - 0.01
      y += rand() * 0.02 - 0.01
      printf "%.5f;%.5f\n", x, y
      n++
    }
  }
}'
}
make_input "$points" >points.in
input_bytes=$(wc -c <points.in)

# measure NAME COMMAND... : sets seconds and peak_kib.
measure() {
  local name=$1
  shift
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v -o "$name.time" "$@"
    local clock
    clock=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$name.time")
    seconds=$(awk -v t="$clock" 'BEGIN { n = split(t, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }')
    peak_kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$name.time")
  else
    local start end hwm
    start=$(date +%s.%N)
    "$@" &
    local pid=$!
    peak_kib=0
    while kill -0 "$pid" 2>/dev/null; do
      hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
      [[ -n $hwm && $hwm -gt $peak_kib ]] && peak_kib=$hwm
      sleep 0.01
    done
    wait "$pid"
    end=$(date +%s.%N)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  fi
}

# Its warnings (the generated walk strays a little beyond the map's range)
# go to a file of their own.
measure converter "$converter" points.in </dev/null >converter.log 2>converter.err
converter_seconds=$seconds converter_kib=$peak_kib
measure awk "$awk_program" -f "$here/rewrite.awk" points.in points.in >points.in.awk.txt </dev/null 2>awk.err
awk_seconds=$seconds awk_kib=$peak_kib

if cmp -s points.in.txt points.in.awk.txt; then same="identical"; else same="DIFFERENT"; fi
[[ -x /usr/bin/time ]] && how="/usr/bin/time -v" || how="bash clock and /proc VmHWM samples"

awk -v points="$points" -v bytes="$input_bytes" -v same="$same" -v how="$how" -v awkname="$awk_program" \
    -v cs="$converter_seconds" -v ck="$converter_kib" -v as="$awk_seconds" -v ak="$awk_kib" 'BEGIN {
  printf "input: %d points, %.1f MB; outputs %s; measured with %s\n", points, bytes / 1e6, same, how
  printf "%-12s %9s %14s %9s %12s %12s\n", "program", "wall s", "points/s", "MB/s", "peak MiB", "peak/input"
  printf "%-12s %9.2f %14.0f %9.1f %12.1f %12.2f\n", "linesetconv", cs, points / cs, bytes / 1e6 / cs, ck / 1024, ck * 1024 / bytes
  printf "%-12s %9.2f %14.0f %9.1f %12.1f %12.2f\n", awkname, as, points / as, bytes / 1e6 / as, ak / 1024, ak * 1024 / bytes
  printf "speed-up: %.1fx\n", as / cs
}'

limit_same=identical
if [[ -x $limit ]]; then
  "$limit" points.in points.in.limit.txt
  cmp -s points.in.txt points.in.limit.txt || limit_same=DIFFERENT
  echo "limit: $limit: output $limit_same"
else
  echo "limit: no linesetconv_limit at $limit (build the bench_linesetconv target); its figures are left out"
fi

# instructions_per_point PROGRAM ARGS...: callgrind's count of the whole run, divided by the points.
instructions_per_point() {
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$@" </dev/null >/dev/null 2>callgrind.log
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' callgrind.log
}

if [[ ${CALLGRIND:-1} != 0 ]] && command -v valgrind >/dev/null; then
  instructions=$(instructions_per_point "$converter" points.in)
  awk -v ir="$instructions" -v points="$points" 'BEGIN {
    printf "callgrind: linesetconv, %d points: %.0f Ir/point (%.0f instructions in all)\n", points, ir / points, ir
  }'
  if [[ -x $limit ]]; then
    limit_instructions=$(instructions_per_point "$limit" points.in points.in.limit.txt)
    awk -v ir="$instructions" -v lir="$limit_instructions" -v points="$points" 'BEGIN {
      printf "callgrind: linesetconv_limit, %d points: %.0f Ir/point (%.0f instructions in all)\n", points, lir / points, lir
      printf "callgrind: linesetconv against its limit: %.2fx the instructions\n", ir / lir
    }'
  fi
fi
runs=${RUNS:-5}
# nanoseconds COMMAND...: the wall time of one run.
nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}
# median_seconds NANOSECONDS...: their median, in seconds.
median_seconds() {
  printf '%s\n' "$@" | sort -n |
    awk '{ t[NR] = $1 } END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.4f", m / 1e9 }'
}
if [[ -x $limit ]]; then
  converter_times=() limit_times=()
  for _ in $(seq "$runs"); do
    converter_times+=("$(nanoseconds "$converter" points.in)")
    limit_times+=("$(nanoseconds "$limit" points.in points.in.limit.txt)")
  done
  converter_median=$(median_seconds "${converter_times[@]}")
  limit_median=$(median_seconds "${limit_times[@]}")
  awk -v c="$converter_median" -v l="$limit_median" -v points="$points" -v runs="$runs" 'BEGIN {
    printf "time: linesetconv, %d points: median %.1f ms of %d runs\n", points, c * 1e3, runs
    printf "time: linesetconv_limit, %d points: median %.1f ms of %d runs\n", points, l * 1e3, runs
    printf "time: linesetconv against its limit: %.2fx the time\n", c / l
  }'
fi
[[ $limit_same == identical ]]
[[ $same == identical ]]
