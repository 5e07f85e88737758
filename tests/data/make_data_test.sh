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
checker=$(dirname "$converter")/linesetcheck

if ! command -v gmt >/dev/null 2>&1; then
  echo "gmt not installed: skipped"
  exit 77
fi
# The lookup make-data uses (gmt in a folder of its own, so no gmt.history
# lands where the test runs).
# shellcheck source=../../scripts/lib/common.sh
source "$source_dir/scripts/lib/common.sh"
if ! gshhg_dir l >/dev/null; then
  echo "GSHHG low-resolution data (package gmt-gshhg-low) not installed: skipped"
  exit 77
fi
for tool in "$converter" "$checker" "$(dirname "$converter")/linesetlayout"; do
  if [[ ! -x $tool ]]; then
    echo "FAIL $tool not built (build targets linesetconv, linesetcheck and linesetlayout first)"
    exit 1
  fi
done

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin make-data-test

# check <file>: linesetcheck --strict --keys on it, the keys into $work/keys.
check() { "$checker" --strict --keys "$1" >"$work/keys" 2>"$work/check"; }
# key <name>: a value of the last check.
key() { sed -n "s/^$1=//p" "$work/keys"; }

# run <out dir> <make-data options...>: succeeds when make-data does.
run() {
  local out=$1
  shift
  "$make_data" --converter "$converter" --out "$out" "$@" >"$work/stdout" 2>"$work/stderr"
}

# South-west England, low resolution: the coast file holds a point near
# Land's End, and both files pass the format check.
if run "$work/cornwall" --resolution l --region -6/-2/49.5/51.5; then
  check "$work/cornwall/world_coast.dat" ||
    fail "coast of south-west England: format check" "$(cat "$work/check")"
  awk 'NR > 1 && NF == 2 && ($1 + 5.2) ^ 2 < 0.01 && ($2 - 50.1) ^ 2 < 0.01 { found = 1 } END { exit !found }' \
    "$work/cornwall/world_coast.dat" || fail "coast of south-west England: a point near -5.2 50.1"
  [[ $(head -n 1 "$work/cornwall/world_coast.dat") =~ ^[1-9][0-9]*\ 1\ 30$ ]] ||
    fail "coast of south-west England: set header 'N 1 30'" "$(head -n 1 "$work/cornwall/world_coast.dat")"
  check "$work/cornwall/rivers.dat" ||
    fail "rivers of south-west England: format check" "$(cat "$work/check")"
  awk 'NR > 1 && NF == 2 && ($1 < -6 - 2 || $1 > -2 + 2 || $2 < 49.5 - 2 || $2 > 51.5 + 2)' \
    "$work/cornwall/world_coast.dat" "$work/cornwall/rivers.dat" | grep -q . &&
    fail "south-west England: no point far outside the region"
  grep -q 'wrote .*world_coast.dat' "$work/stderr" || fail "progress names the file written" "$(cat "$work/stderr")"
  grep -q 'wrote .*world_coast.dat: .* 1 chunk, threshold' "$work/stderr" ||
    fail "progress says '1 chunk', in the singular" "$(grep wrote "$work/stderr")"
else
  fail "make-data on south-west England" "$(cat "$work/stderr")"
fi
# GSHHG is not thinned, whatever --simplify says: its resolutions are its
# thinning.
if run "$work/thin-gshhg" --resolution l --region -6/-2/49.5/51.5 --simplify 5000; then
  cmp -s "$work/thin-gshhg/world_coast.dat" "$work/cornwall/world_coast.dat" ||
    fail "--simplify leaves GSHHG's coast as it is"
else
  fail "make-data --simplify 5000 on south-west England" "$(cat "$work/stderr")"
fi

# Across the antimeridian (Bering Strait), three chunks asked for: the
# checker rejects edges that span the globe and chunk counts that do not
# divide the count.
if run "$work/bering" --resolution l --region 160/200/55/70 --chunks 3 --rivers-level r; then
  for file in world_coast.dat rivers.dat; do
    check "$work/bering/$file" || fail "Bering Strait $file: format check" "$(cat "$work/check")"
    polylines=$(key polylines)
    [[ $(key chunks) -eq 3 && $((polylines % 3)) -eq 0 ]] ||
      fail "Bering Strait $file: three chunks, the count evened out to a multiple" "$(cat "$work/keys")"
  done
  grep -q '^-180.000000 ' "$work/bering/world_coast.dat" || fail "Bering Strait coast: lines reach -180"
  grep -q '^180.000000 ' "$work/bering/world_coast.dat" ||
    fail "Bering Strait coast: lines reach 180"
  # The coast near 180 is written a second time beyond it, polylines that
  # start within the widest view box's reach (4 degrees) and span at most
  # --max-span (2 degrees), so no point lies beyond 186.
  awk 'NR > 1 && NF == 2 && $1 > 180 { found = 1 } END { exit !found }' "$work/bering/world_coast.dat" ||
    fail "Bering Strait coast: the coast east of -180 again beyond 180"
  awk 'NR > 1 && NF == 2 && $1 < -180 { found = 1 } END { exit !found }' "$work/bering/world_coast.dat" ||
    fail "Bering Strait coast: the coast west of 180 again beyond -180"
  awk 'NR > 1 && NF == 2 && ($1 > 186 || $1 < -186) { print; exit 1 }' "$work/bering/world_coast.dat" >"$work/far" ||
    fail "Bering Strait coast: no copy beyond the widest view box" "$(cat "$work/far")"
  grep -q 'coast: [0-9]* polylines within 4 degrees of the antimeridian written again' "$work/stderr" ||
    fail "Bering Strait: make-data says it copies the lines near 180" "$(cat "$work/stderr")"
  grep -q 'note: with 3 chunks .* a zoom during a rebuild leaves lines drawn for the wider box' "$work/stderr" ||
    fail "Bering Strait: make-data notes what a zoom does with several chunks" "$(cat "$work/stderr")"
  grep -q '^world_coast.dat: [0-9]* polylines in 3 chunks of [0-9]*, interleaved; estimated slowest step' "$work/stdout" ||
    fail "the chosen layout and its estimate are printed" "$(cat "$work/stdout")"
else
  fail "make-data across the antimeridian" "$(cat "$work/stderr")"
fi

# ---- the user's lines (--add) -------------------------------------------------

# A lake outline as converter input into the coast, and a canal as a line-set
# file into the rivers, in south-west England.
printf '# my lake\n-4.111111;50.711111\n-4.122222;50.722222\n-4.133333;50.711111\n-4.111111;50.711111\n' >"$work/lake.in"
printf '1 1 30\n0 -3.5 50.5 -3.4 50.6 2\n-3.5 50.5\n-3.4 50.6\n' >"$work/canal.dat"
if run "$work/added" --resolution l --region -6/-2/49.5/51.5 --add "$work/lake.in" --add "$work/canal.dat" --into rivers; then
  grep -q '^-4.122222 50.722222$' "$work/added/world_coast.dat" || fail "--add: the lake is in the coast file"
  grep -q '^-4.122222 50.722222$' "$work/added/rivers.dat" && fail "--add: the lake is not in the rivers file"
  grep -q '^-3.400000 50.600000$' "$work/added/rivers.dat" || fail "--add --into rivers: the canal is in the rivers file"
  coast_with=$(head -n 1 "$work/added/world_coast.dat" | cut -d ' ' -f 1)
  coast_without=$(head -n 1 "$work/cornwall/world_coast.dat" | cut -d ' ' -f 1)
  [[ $coast_with -eq $((coast_without + 1)) ]] ||
    fail "--add: the coast file holds one polyline more" "$coast_with against $coast_without"
  for file in world_coast.dat rivers.dat; do
    check "$work/added/$file" ||
      fail "--add: $file passes the format check" "$(cat "$work/check")"
  done
else
  fail "make-data --add" "$(cat "$work/stderr")"
fi
printf '1 1 30\n0 1 1 2 2 2\nnot a point line\n' >"$work/broken.dat"
run "$work/broken" --resolution l --region -6/-2/49.5/51.5 --add "$work/broken.dat" &&
  fail "--add of a broken polyline file fails"
grep -q 'broken.dat:3: a point line "x y" was expected' "$work/stderr" || fail "--add: the failure names the broken line" "$(cat "$work/stderr")"

# Each bad input of a user's converter input: the converter's own message
# names the file and line and the line is left out (only the lake's good
# points are drawn); with --strict the run fails and the folder keeps what
# it held. Line 3 of each file is the bad one, but for the last case.
add_cases=(
  "a comma CSV line|# lake\n-4.1;50.7\n-4.2,50.8\n-4.3;50.7\n-4.1;50.7\n|:3: point line without ';'"
  "a group line without its space|# lake\n-4.1;50.7\n#Island\n-4.3;50.7\n-4.1;50.7\n|:3: \"#Island\" is read as a point line"
  "decimal commas|# lake\n-4.1;50.7\n-4,2;50,8\n-4.3;50.7\n-4.1;50.7\n|:3: the longitude \"-4,2\" has a decimal comma"
  "points before any group line|-4.2;50.8\n# lake\n-4.1;50.7\n-4.3;50.7\n-4.1;50.7\n|:1: point line above the first group line"
)
run "$work/good" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/lake.in" ||
  fail "make-data --no-gshhg --add into a new folder" "$(cat "$work/stderr")"
good_record=$(cat "$work/good/make-data.txt" "$work/good/world_coast.dat" "$work/good/rivers.dat")
k=0
for case in "${add_cases[@]}"; do
  IFS='|' read -r name body message <<<"$case"
  k=$((k + 1))
  printf '%b' "$body" >"$work/bad-$k.in"
  if run "$work/bad-$k" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/bad-$k.in"; then
    grep -q -F "$work/bad-$k.in$message" "$work/stderr" ||
      fail "--add of $name: the converter's message names the line" "$(cat "$work/stderr")"
    grep -q -F "$work/bad-$k.in: 1 line left out" "$work/stderr" ||
      fail "--add of $name: the count of lines left out" "$(cat "$work/stderr")"
    points=$(awk 'NR > 1 && NF == 2' "$work/bad-$k/world_coast.dat" | sort -u | tr '\n' ' ')
    [[ $points == "-4.100000 50.700000 -4.300000 50.700000 " ]] ||
      fail "--add of $name: only the good points are drawn" "$points"
  else
    fail "--add of $name: the good lines are made" "$(cat "$work/stderr")"
  fi
  run "$work/good" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/bad-$k.in" --strict &&
    fail "--add of $name with --strict fails"
  grep -q -F "$work/bad-$k.in$message" "$work/stderr" ||
    fail "--add of $name with --strict: the message names the line" "$(cat "$work/stderr")"
  [[ $(cat "$work/good/make-data.txt" "$work/good/world_coast.dat" "$work/good/rivers.dat") == "$good_record" ]] ||
    fail "--add of $name with --strict: the folder keeps its data and record"
done

# ---- a run that fails or is stopped changes nothing ------------------------

# slow_tools <dir> <seconds> <input name>: a converter in <dir> that waits
# <seconds> before converting an input of that name, with the checker and
# the layout program beside it.
slow_tools() {
  mkdir -p "$1"
  printf '#!/usr/bin/env bash\n[[ ${@: -1} != %s ]] || sleep %s\nexec %q "$@"\n' "$3" "$2" "$converter" >"$1/linesetconv"
  chmod +x "$1/linesetconv"
  ln -sf "$checker" "$1/linesetcheck"
  ln -sf "$(dirname "$converter")/linesetlayout" "$1/linesetlayout"
}
# folder_state <dir>: every file in it with its checksum, and the folders
# beside it that make-data made.
folder_state() {
  (cd "$1" && cksum -- * | sort)
  find "$(dirname "$1")" -maxdepth 1 -name ".$(basename "$1").make-data.*"
}
good_state=$(folder_state "$work/good")

# Stopped while the coast is converted, after the rivers are made.
slow_tools "$work/slow-coast" 30 coast.in
setsid "$make_data" --converter "$work/slow-coast/linesetconv" --out "$work/good" --no-gshhg \
  --region -6/-2/49.5/51 --add "$work/lake.in" >/dev/null 2>"$work/stopped.err" &
stopped=$!
for ((wait = 0; wait < 200; wait++)); do
  grep -q 'coast: .* points to convert' "$work/stopped.err" && break
  sleep 0.05
done
kill -TERM -- "-$stopped"
wait "$stopped" && fail "a stopped run exits with a failure"
[[ $(folder_state "$work/good") == "$good_state" ]] ||
  fail "a run stopped after the rivers changes nothing in the folder" "$(folder_state "$work/good")"

# A run that fails after the rivers are made (a misspelt layer of an OGR
# source, where OGR is installed; a refused --add file otherwise).
printf '# pond\n-3.1;50.3\n-3.2;50.4\n-3.1;50.3\n' >"$work/pond.in"
if command -v ogrinfo >/dev/null 2>&1; then
  printf '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[-3.1,50.3],[-3.2,50.4]]}}]}\n' \
    >"$work/pond.geojson"
  failing=(--lines-from "$work/pond.geojson" --source-layer pnod --into coast)
else
  failing=(--add "$work/bad-1.in" --strict)
fi
run "$work/good" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/pond.in" --into rivers "${failing[@]}" &&
  fail "a run with ${failing[*]} fails"
if [[ ${failing[0]} == --lines-from ]]; then
  grep -q -F "'$work/pond.geojson' has no layer 'pnod'" "$work/stderr" ||
    fail "--lines-from: ogr-lines' message names the source given, not make-data's copy" "$(cat "$work/stderr")"
fi
[[ $(folder_state "$work/good") == "$good_state" ]] ||
  fail "a run that fails after the rivers changes nothing in the folder" "$(folder_state "$work/good")"

# Two runs at once into one folder: the second waits for the first, so the
# folder ends with the files of one run and that run's record, never a mix.
run "$work/ref-lake" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/lake.in" --add "$work/pond.in" --into rivers ||
  fail "make-data for the first reference" "$(cat "$work/stderr")"
run "$work/ref-pond" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/pond.in" --add "$work/lake.in" --into rivers ||
  fail "make-data for the second reference" "$(cat "$work/stderr")"
slow_tools "$work/slow-coast-2" 2 coast.in
"$make_data" --converter "$work/slow-coast-2/linesetconv" --out "$work/good" --no-gshhg --region -6/-2/49.5/51.5 \
  --add "$work/lake.in" --add "$work/pond.in" --into rivers >/dev/null 2>"$work/first.err" &
first=$!
for ((wait = 0; wait < 200; wait++)); do
  grep -q 'coast: .* points to convert' "$work/first.err" && break
  sleep 0.05
done
run "$work/good" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/pond.in" --add "$work/lake.in" --into rivers ||
  fail "the second of two runs at once" "$(cat "$work/stderr")"
wait "$first" || fail "the first of two runs at once" "$(cat "$work/first.err")"
grep -q 'another make-data run is writing into .*; waiting' "$work/stderr" ||
  fail "the second run says it waits for the first" "$(cat "$work/stderr")"
for file in world_coast.dat rivers.dat make-data.txt; do
  cmp -s "$work/good/$file" "$work/ref-pond/$file" ||
    fail "two runs at once: $file is the one of the run that came last" "$(diff "$work/good/$file" "$work/ref-pond/$file")"
done

# ---- --if-needed --------------------------------------------------------------

# stamp_of <dir>: the modification times of the two files.
stamp_of() { stat -c %Y.%y "$1/world_coast.dat" "$1/rivers.dat" | tr '\n' ' '; }
grep -q '^resolution=l$' "$work/cornwall/make-data.txt" && grep -q '^region=-6/-2/49.5/51.5$' "$work/cornwall/make-data.txt" ||
  fail "make-data.txt records the resolution and the region" "$(cat "$work/cornwall/make-data.txt")"
before=$(stamp_of "$work/cornwall")
sleep 1
if run "$work/cornwall" --resolution l --region -6/-2/49.5/51.5 --if-needed; then
  [[ $(stamp_of "$work/cornwall") == "$before" ]] || fail "--if-needed with the same options leaves the files alone"
  grep -q 'nothing to do' "$work/stderr" || fail "--if-needed says there is nothing to do" "$(cat "$work/stderr")"
else
  fail "make-data --if-needed with the same options" "$(cat "$work/stderr")"
fi
# Each case: what differs, then the options; every one must remake the data.
remake_cases=(
  "another resolution|--resolution c --region -6/-2/49.5/51.5"
  "another region|--resolution c --region -6/-2/49.5/51"
  "another threshold|--resolution c --region -6/-2/49.5/51 --threshold 20"
  "a user's file added|--resolution c --region -6/-2/49.5/51 --threshold 20 --add $work/lake.in"
)
for case in "${remake_cases[@]}"; do
  before=$(stamp_of "$work/cornwall")
  sleep 1
  # shellcheck disable=SC2086  # the options are words on purpose
  if run "$work/cornwall" ${case#*|} --if-needed; then
    [[ $(stamp_of "$work/cornwall") != "$before" ]] || fail "--if-needed remakes the data for ${case%%|*}"
  else
    fail "make-data --if-needed for ${case%%|*}" "$(cat "$work/stderr")"
  fi
done
grep -q '^resolution=c$' "$work/cornwall/make-data.txt" || fail "make-data.txt follows the remake" "$(cat "$work/cornwall/make-data.txt")"
# The added file changes: remade again.
printf '# my lake, larger\n-4.1;50.7\n-4.2;50.8\n' >"$work/lake.in"
before=$(stamp_of "$work/cornwall")
sleep 1
run "$work/cornwall" --resolution c --region -6/-2/49.5/51 --threshold 20 --add "$work/lake.in" --if-needed &&
  [[ $(stamp_of "$work/cornwall") != "$before" ]] || fail "--if-needed remakes the data when an added file changed"
# A folder whose data has no record (made by hand, or by an older make-data).
rm "$work/cornwall/make-data.txt"
run "$work/cornwall" --resolution c --region -6/-2/49.5/51 --threshold 20 --add "$work/lake.in" --if-needed &&
  [[ -s $work/cornwall/make-data.txt ]] || fail "--if-needed remakes data that has no make-data.txt"

# needed_run <case> <expected: remade|kept> <make-data options...>: an
# --if-needed run into $work/needed, and whether it remade the data.
needed_run() {
  local name=$1 expected=$2 before
  shift 2
  before=$(stamp_of "$work/needed")
  sleep 1
  run "$work/needed" --no-gshhg --region -6/-2/49.5/51.5 --if-needed "$@" ||
    { fail "--if-needed, $name" "$(cat "$work/stderr")"; return; }
  if [[ $(stamp_of "$work/needed") != "$before" ]]; then
    [[ $expected == remade ]] || fail "--if-needed keeps the data: $name"
  else
    [[ $expected == kept ]] || fail "--if-needed remakes the data: $name"
  fi
}
# A name with glob characters is checksummed like any other.
cp "$work/lake.in" "$work/lake[1].in"
run "$work/needed" --no-gshhg --region -6/-2/49.5/51.5 --add "$work/lake[1].in" ||
  fail "make-data --add of a name with glob characters" "$(cat "$work/stderr")"
grep -q -F "add=coast $(cksum <"$work/lake[1].in" | cut -d ' ' -f 1,2) $work/lake[1].in" "$work/needed/make-data.txt" ||
  fail "the record holds the checksum of a file named with glob characters" "$(cat "$work/needed/make-data.txt")"
needed_run "the same file named with glob characters" kept --add "$work/lake[1].in"
if command -v ogrinfo >/dev/null 2>&1; then
  cp "$work/pond.geojson" "$work/pond[1].geojson"
  run "$work/pond-glob" --no-gshhg --region -6/-2/49.5/51.5 --lines-from "$work/pond[1].geojson" --into coast ||
    fail "make-data --lines-from a name with glob characters" "$(cat "$work/stderr")"
  grep -q -F "lines-from=coast $(cksum <"$work/pond[1].geojson" | cut -d ' ' -f 1,2) $work/pond[1].geojson" \
    "$work/pond-glob/make-data.txt" ||
    fail "the record holds the checksum of an OGR source named with glob characters" "$(cat "$work/pond-glob/make-data.txt")"
fi
printf '# another\n-4.5;50.5\n-4.6;50.6\n' >>"$work/lake[1].in"
needed_run "a changed file named with glob characters" remade --add "$work/lake[1].in"
# A data file changed after the run.
truncate -s -20 "$work/needed/world_coast.dat"
needed_run "a data file cut short after the run" remade --add "$work/lake[1].in"
needed_run "the data remade" kept --add "$work/lake[1].in"
# A data file edited in place, its size unchanged: one digit of its last
# point changed, written over the same file.
cp "$work/needed/world_coast.dat" "$work/coast-as-made"
awk 'NR == FNR { last = NR; next }
     FNR == last { digit = substr($0, length($0)); $0 = substr($0, 1, length($0) - 1) (digit + 1) % 10 } 1' \
  "$work/coast-as-made" "$work/coast-as-made" >"$work/coast-edited"
cat "$work/coast-edited" >"$work/needed/world_coast.dat"
if [[ $(wc -c <"$work/needed/world_coast.dat") != "$(wc -c <"$work/coast-as-made")" ]] ||
  cmp -s "$work/needed/world_coast.dat" "$work/coast-as-made"; then
  fail "the test edits the coast file in place, its size unchanged"
fi
needed_run "a data file edited in place, its size unchanged" remade --add "$work/lake[1].in"
cmp -s "$work/needed/world_coast.dat" "$work/coast-as-made" ||
  fail "--if-needed after an edit of the same size writes the coast file again"
# A source changed while the run reads it: the record holds what was read,
# so the next run sees the change.
mkdir -p "$work/editing"
printf '#!/usr/bin/env bash\n[[ ${@: -1} != coast.in ]] || printf %q >>%q\nexec %q "$@"\n' \
  '# late\n-4.7;50.7\n-4.8;50.8\n' "$work/lake[1].in" "$converter" >"$work/editing/linesetconv"
chmod +x "$work/editing/linesetconv"
ln -sf "$checker" "$work/editing/linesetcheck"
ln -sf "$(dirname "$converter")/linesetlayout" "$work/editing/linesetlayout"
printf '# one more\n-4.5;50.4\n-4.6;50.4\n' >>"$work/lake[1].in"
"$make_data" --converter "$work/editing/linesetconv" --out "$work/needed" --no-gshhg --region -6/-2/49.5/51.5 \
  --if-needed --add "$work/lake[1].in" >/dev/null 2>"$work/stderr" ||
  fail "make-data with a source edited during the run" "$(cat "$work/stderr")"
grep -q late "$work/lake[1].in" || fail "the test's converter edits the source during the run"
needed_run "a source edited during the last run" remade --add "$work/lake[1].in"

# ---- the default resolution -----------------------------------------------------

default_at() { "$make_data" --print-default-resolution --frame-budget "$1"; }
[[ $(default_at 100000) == f ]] || fail "a budget that everything fits gives the full resolution" "$(default_at 100000)"
[[ $(default_at 0.000001) == c ]] || fail "a budget that nothing fits gives the crude resolution" "$(default_at 0.000001)"
# finer_rank <resolution>: 0 for c up to 4 for f.
finer_rank() { local coarser=${order%%"$1"*}; echo "${#coarser}"; }
order=clihf
default=$("$make_data" --print-default-resolution)
[[ $default =~ ^[clihf]$ ]] || fail "--print-default-resolution prints one of c, l, i, h, f" "$default"
[[ $default == "$(default_at 4)" ]] || fail "the default budget is 4 ms" "$default against $(default_at 4)"
wider=$(default_at 40)
[[ $(finer_rank "$default") -le $(finer_rank "$wider") ]] ||
  fail "a wider budget gives a resolution no coarser" "$default at 4 ms, $wider at 40 ms"
if run "$work/default" --region -5.8/-5/49.9/50.3; then
  grep -q "^resolution=$default\$" "$work/default/make-data.txt" ||
    fail "without --resolution the default one is made" "$(cat "$work/default/make-data.txt")"
else
  fail "make-data without --resolution" "$(cat "$work/stderr")"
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
expect_failure "the old chunk options are gone" "unknown argument" --converter "$converter" --chunk-size 500
expect_failure "--into without --add" "names the layer of the --add or --lines-from before it" --converter "$converter" --into rivers
expect_failure "--into another layer" "--into must be coast or rivers" --converter "$converter" --add "$work/canal.dat" --into roads
expect_failure "--add of a missing file" "--add: cannot read" --converter "$converter" --add "$work/no-such-lines"
expect_failure "a budget of nothing" "--frame-budget must be a positive number" --converter "$converter" --frame-budget 0
# Drawing the 67 coast edges in view near Land's End takes some tens of
# nanoseconds in every frame, however many chunks (DRAWN_EDGE_NS of the
# cost model for each): a budget of STEP_NS, a nanosecond for the five box
# tests, and half that drawing lies above an empty step and below the
# step with the drawing, so it is refused before any chunk count is
# tried, and the message says what to change.
cost_constant() { sed -n "s/^$1=//p" "$source_dir/scripts/lib/rebuild-cost.txt"; }
below_drawing_ms=$(awk -v step="$(cost_constant STEP_NS)" -v edge="$(cost_constant DRAWN_EDGE_NS)" \
  'BEGIN { printf "%.7f", (step + 1 + edge * 67 / 2) / 1e6 }')
expect_failure "a budget below what drawing the lines in view costs" \
  "no chunk count can meet the frame budget of [0-9.e-]* ms: .*at least 0.000[0-9]* ms.*larger --frame-budget" \
  --converter "$converter" --resolution l --region -6/-2/49.5/51.5 --no-rivers --frame-budget "$below_drawing_ms"
! grep -q 'chunks: slowest step' "$work/stderr" ||
  fail "a budget below the drawing is refused before any count is tried" "$(cat "$work/stderr")"
# A PATH with the usual tools but no gmt.
mkdir -p "$work/no-gmt-bin"
for tool in awk basename cat cksum cp cut date dirname env find flock grep head mkdir mktemp mv rm sed sort tail wc; do
  ln -s "$(command -v "$tool")" "$work/no-gmt-bin/$tool"
done
if env PATH="$work/no-gmt-bin" /bin/bash "$make_data" --converter "$converter" --resolution l --out "$work/kept" \
    >/dev/null 2>"$work/stderr"; then
  fail "without gmt on PATH: make-data succeeded"
else
  grep -q 'gmt not found' "$work/stderr" || fail "without gmt on PATH: says gmt is missing" "$(cat "$work/stderr")"
fi

checks_end "all make-data checks passed"
