#!/usr/bin/env bash
# A data maker's own lines from GIS files, end to end: a GeoJSON lake into
# the coast layer and a Shapefile border into the river layer, made into
# line-set files by scripts/make-data (which checks them with linesetcheck),
# then flown over with the host stand-in. The lines must appear where their
# coordinates put them on the map. Also the options of make-data that bring
# own lines and borders in. Exit code 77 (skipped) without gdal-bin or GMT.
# Usage: own_lines_flight_test.sh <source dir> <linesetconv> <tolvern-host>
set -uo pipefail
export LC_ALL=C

source_dir=$1
converter=$2
host=$3
make_data=$source_dir/scripts/make-data

for tool in ogr2ogr gmt; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not installed: skipped"
    exit 77
  fi
done

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin own-lines-flight-test

# make <out dir> <make-data options...>: succeeds when make-data does.
make() {
  local out=$1
  shift
  "$make_data" --converter "$converter" --out "$out" "$@" >"$work/stdout" 2>"$work/stderr"
}

# fly <data folder's parent> <from lat,lon> <to lat,lon> <frame file>: a
# flight from one point to the other at 36000 knots (10 NM a second), long
# enough to arrive and stand for a second; the last frame as raw RGBA.
fly() {
  local workdir=$1 from=$2 to=$3 frame=$4
  mkdir -p "$work/frames"
  rm -f "$work/frames"/*
  "$host" --workdir "$workdir" --route "$from;$to" --speed 36000 --frames 260 --fps 20 --key 0:X \
    --every 259 --out "$work/frames" --raw --trace /dev/null >"$work/host.out" 2>&1 ||
    fail "tolvern-host flies $from to $to" "$(cat "$work/host.out")"
  cp "$work/frames/frame-0259.rgba" "$frame" 2>/dev/null || fail "tolvern-host wrote frame 259 as RGBA"
}

# pixels <frame> <R> <G> <B>: "x y" of each pixel of that colour.
pixels() {
  od -v -An -tu1 -w4 "$1" | awk -v r="$2" -v g="$3" -v b="$4" \
    '$1 == r && $2 == g && $3 == b { print (NR - 1) % 200, int((NR - 1) / 200) }'
}

# lines_on_map <frame> <R G B> <centre lat> <centre lon> <polylines file>:
# every vertex's pixel has the colour, and every pixel of the colour lies
# within 1.5 pixels of an edge between projected vertices; what does not
# goes to $work/why.
lines_on_map() {
  local frame=$1 colour=$2 clat=$3 clon=$4 lines=$5
  # shellcheck disable=SC2086
  pixels "$frame" $colour >"$work/coloured"
  # The map's projection at the widest range, as the frame computes it:
  # 100 / (5 + 0.005) pixels per degree, each offset from the centre
  # truncated toward zero before it is added to 100.
  awk -v clat="$clat" -v clon="$clon" -F';' 'BEGIN { scale = 100 / (5.0 + 0.005) }
          /^#/ { print; next }
          { printf "%d %d\n", 100 + int(scale * ($1 - clon)), 100 - int(scale * ($2 - clat)) }' "$lines" >"$work/vertices"
  awk 'FNR == NR { if ($1 == "#") { line++; next } n++; vx[n] = $1; vy[n] = $2; vl[n] = line; next }
       { coloured[$1 " " $2] = 1; cx[++m] = $1; cy[m] = $2 }
       END {
           for (i = 1; i <= n; i++)
               if (!((vx[i] " " vy[i]) in coloured)) { printf "vertex pixel %d %d not coloured\n", vx[i], vy[i]; bad = 1 }
           for (k = 1; k <= m; k++) {
               best = 1e9
               for (i = 1; i < n; i++) {
                   if (vl[i] != vl[i + 1]) continue
                   d = distance(cx[k], cy[k], vx[i], vy[i], vx[i + 1], vy[i + 1])
                   if (d < best) best = d
               }
               if (best > 1.5) { printf "pixel %d %d lies %.1f pixels from every edge\n", cx[k], cy[k], best; bad = 1 }
           }
           if (m < 50) { printf "only %d pixels in the colour\n", m; bad = 1 }
           exit bad
       }
       function distance(px, py, ax, ay, bx, by,    dx, dy, t, qx, qy) {
           dx = bx - ax; dy = by - ay
           t = (dx == 0 && dy == 0) ? 0 : ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
           t = t < 0 ? 0 : (t > 1 ? 1 : t)
           qx = ax + t * dx - px; qy = ay + t * dy - py
           return sqrt(qx * qx + qy * qy)
       }' "$work/vertices" "$work/coloured" >"$work/why"
}

# A lake around the own vehicle's destination at 10 N, 20 E (where GSHHG has
# no coast, and none is asked for), with an island: the shore and the
# island's shore in the coast colour. Its corners lie about 30 pixels from
# the centre, clear of the cross and the range rings.
lake_lat=10.0
lake_lon=20.0
cat >"$work/lake.geojson" <<'JSON'
{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"Lake Test"},
 "geometry":{"type":"Polygon","coordinates":[
  [[21.52,10.53],[18.97,11.21],[18.78,8.97],[21.31,8.87],[21.52,10.53]],
  [[20.33,10.31],[20.62,10.32],[20.51,10.63],[20.33,10.31]]]}}]}
JSON
if make "$work/lake/data" --no-gshhg --lines-from "$work/lake.geojson" --into coast; then
  # The rings are cut into polylines of at most 2 degrees, as GSHHG's are.
  added=$(sed -n 's/^make-data: coast: added \([0-9]*\) polylines.*/\1/p' "$work/stderr")
  read -r written _ <"$work/lake/data/world_coast.dat"
  [[ -n $added && $added -ge 2 && $written == "$added" ]] ||
    fail "lake: its rings are the coast layer" "$(cat "$work/stderr")"
  grep -q 'slowest rebuild step' "$work/stderr" || fail "lake: linesetcheck's figures reported" "$(cat "$work/stderr")"
  [[ $(head -n 1 "$work/lake/data/rivers.dat") == "0 1 30" ]] ||
    fail "lake: no rivers without GSHHG" "$(head -n 3 "$work/lake/data/rivers.dat")"
  "$source_dir/scripts/lib/ogr-lines" "$work/lake.geojson" >"$work/lake.lines" 2>/dev/null
  fly "$work/lake" "10.0,18.5" "$lake_lat,$lake_lon" "$work/lake.rgba"
  lines_on_map "$work/lake.rgba" "153 102 0" "$lake_lat" "$lake_lon" "$work/lake.lines" ||
    fail "GeoJSON lake: its shores lie where their coordinates put them" "$(head -n 20 "$work/why")"
else
  fail "make-data with a GeoJSON lake" "$(cat "$work/stderr")"
fi

# A border as a Shapefile, in the river layer, flown over in central
# Australia at 20 S, 130 E.
border_lat=-20.0
border_lon=130.0
cat >"$work/border.geojson" <<'JSON'
{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"Test Border"},
 "geometry":{"type":"LineString","coordinates":[[128.47,-21.23],[129.62,-18.52],[131.03,-18.67],[131.41,-21.35]]}}]}
JSON
ogr2ogr -f "ESRI Shapefile" "$work/border.shp" "$work/border.geojson" 2>"$work/ogr.err" ||
  fail "ogr2ogr makes the border Shapefile" "$(cat "$work/ogr.err")"
if make "$work/border/data" --no-gshhg --lines-from "$work/border.shp" --into rivers; then
  "$source_dir/scripts/lib/ogr-lines" "$work/border.shp" >"$work/border.lines" 2>/dev/null
  fly "$work/border" "-20.0,131.5" "$border_lat,$border_lon" "$work/border.rgba"
  lines_on_map "$work/border.rgba" "0 102 153" "$border_lat" "$border_lon" "$work/border.lines" ||
    fail "Shapefile border: it lies where its coordinates put it" "$(head -n 20 "$work/why")"
  # The check can fail: the same frame read as if the flight had ended a
  # tenth of a degree further east does not match.
  lines_on_map "$work/border.rgba" "0 102 153" "$border_lat" 130.1 "$work/border.lines" &&
    fail "a border checked against the wrong centre is caught"
  # Nor does the lake's frame show the border's colour.
  [[ -z $(pixels "$work/lake.rgba" 0 102 153) ]] || fail "the lake's map has no river pixels"
else
  fail "make-data with a Shapefile border" "$(cat "$work/stderr")"
fi

# Own lines beside GSHHG: the lake joins the coast around the Gulf of
# Guinea in the same file.
if make "$work/beside/data" --region 5/25/0/15 --lines-from "$work/lake.geojson" --into coast; then
  read -r with_lake _ <"$work/beside/data/world_coast.dat"
  make "$work/plain/data" --region 5/25/0/15 || fail "make-data without own lines" "$(cat "$work/stderr")"
  read -r without_lake _ <"$work/plain/data/world_coast.dat"
  [[ $without_lake -gt 0 && $with_lake -eq $((without_lake + added)) ]] ||
    fail "lake beside GSHHG: its polylines join the coast" "$with_lake with the lake, $without_lake without"
else
  fail "make-data with GSHHG and a lake" "$(cat "$work/stderr")"
fi

# Borders beside rivers and instead of them.
if make "$work/borders/data" --region 5/11/45/48 --borders 1 &&
    cp "$work/borders/data/rivers.dat" "$work/borders-and-rivers.dat" &&
    make "$work/borders-only/data" --region 5/11/45/48 --borders 1 --no-rivers &&
    make "$work/rivers-only/data" --region 5/11/45/48; then
  read -r both _ <"$work/borders-and-rivers.dat"
  read -r borders _ <"$work/borders-only/data/rivers.dat"
  read -r rivers _ <"$work/rivers-only/data/rivers.dat"
  [[ $borders -gt 0 && $rivers -gt 0 && $both -eq $((borders + rivers)) ]] ||
    fail "borders beside rivers: the river layer holds both" "$both = $borders borders + $rivers rivers?"
  cmp -s "$work/borders-only/data/world_coast.dat" "$work/rivers-only/data/world_coast.dat" ||
    fail "borders leave the coast layer alone"
else
  fail "make-data with borders" "$(cat "$work/stderr")"
fi

# --if-needed follows the own lines: the same options make nothing, and a
# change of any of them, or of the source file, remakes the data.
# stamp_of <dir>: the modification times of the two files.
stamp_of() { stat -c %Y.%y "$1/world_coast.dat" "$1/rivers.dat" | tr '\n' ' '; }
needed=(--resolution c --region 15/25/5/15)
cp "$work/lake.geojson" "$work/pond.geojson"
if make "$work/needed" "${needed[@]}" --no-gshhg --lines-from "$work/pond.geojson" --into coast; then
  grep -q "^lines-from=coast [0-9]* [0-9]* $work/pond.geojson\$" "$work/needed/make-data.txt" &&
    grep -q '^gshhg=0$' "$work/needed/make-data.txt" ||
    fail "make-data.txt records the source, its layer and checksum, and --no-gshhg" \
      "$(cat "$work/needed/make-data.txt")"
  before=$(stamp_of "$work/needed")
  sleep 1
  make "$work/needed" "${needed[@]}" --no-gshhg --lines-from "$work/pond.geojson" --into coast --if-needed &&
    grep -q 'nothing to do' "$work/stderr" && [[ $(stamp_of "$work/needed") == "$before" ]] ||
    fail "--if-needed with the same own lines does nothing" "$(cat "$work/stderr")"
  # Each case: what differs, then the options; every one remakes the data.
  remake_cases=(
    "the layer|--no-gshhg --lines-from $work/pond.geojson --into rivers"
    "a source layer|--no-gshhg --lines-from $work/pond.geojson --source-layer pond --into rivers"
    "borders|--no-gshhg --lines-from $work/pond.geojson --source-layer pond --into rivers --borders 1"
    "the border level|--no-gshhg --lines-from $work/pond.geojson --source-layer pond --into rivers --borders 2"
    "GSHHG|--lines-from $work/pond.geojson --source-layer pond --into rivers --borders 2"
    "no rivers|--lines-from $work/pond.geojson --source-layer pond --into rivers --borders 2 --no-rivers"
  )
  for case in "${remake_cases[@]}"; do
    before=$(stamp_of "$work/needed")
    sleep 1
    # shellcheck disable=SC2086  # the options are words on purpose
    if make "$work/needed" "${needed[@]}" ${case#*|} --if-needed; then
      [[ $(stamp_of "$work/needed") != "$before" ]] || fail "--if-needed remakes the data for ${case%%|*}"
    else
      fail "make-data --if-needed for ${case%%|*}" "$(cat "$work/stderr")"
    fi
  done
  # The source file changes (a corner of the shore moved): remade again.
  sed 's/21\.52,10\.53/21.50,10.53/g' "$work/lake.geojson" >"$work/pond.geojson"
  cmp -s "$work/lake.geojson" "$work/pond.geojson" && fail "the test changes the pond's file"
  before=$(stamp_of "$work/needed")
  sleep 1
  make "$work/needed" "${needed[@]}" --lines-from "$work/pond.geojson" --source-layer pond --into rivers \
    --borders 2 --no-rivers --if-needed && [[ $(stamp_of "$work/needed") != "$before" ]] ||
    fail "--if-needed remakes the data when a --lines-from source changed" "$(cat "$work/stderr")"
else
  fail "make-data with a pond for --if-needed" "$(cat "$work/stderr")"
fi

# Refusals: they name the fault and leave the files already there alone.
mkdir -p "$work/kept"
echo "old coast" >"$work/kept/world_coast.dat"
printf '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,2]}}]}\n' \
  >"$work/towns.geojson"
# refused <case> <message pattern> <make-data options...>
refused() {
  local what=$1 pattern=$2
  shift 2
  if make "$work/kept" "$@"; then
    fail "$what: refused"
  elif ! grep -q -- "$pattern" "$work/stderr"; then
    fail "$what: message /$pattern/" "$(cat "$work/stderr")"
  fi
  [[ $(cat "$work/kept/world_coast.dat") == "old coast" ]] || fail "$what: the old file is kept"
}
refused "--lines-from without --into" "needs --into coast or --into rivers" --no-gshhg --lines-from "$work/lake.geojson"
refused "--into of no layer" "--into must be coast or rivers" --lines-from "$work/lake.geojson" --into lakes
refused "--source-layer before any --lines-from" "belongs after a --lines-from" --source-layer lake
refused "--borders 3" "--borders must be 1" --borders 3
refused "a source of points only" "has no layer with lines: its layer 'towns' holds points only" --no-gshhg --lines-from "$work/towns.geojson" --into coast
refused "a layer the source does not have" "has no layer 'roads'" --no-gshhg \
  --lines-from "$work/lake.geojson" --source-layer roads --into coast

# make-data runs the linesetcheck beside its converter on what it writes,
# and a file that fails the check is not written: a planted checker that
# reports an error stops the run.
mkdir -p "$work/tools"
ln -s "$(cd "$(dirname "$converter")" && pwd)/$(basename "$converter")" "$work/tools/linesetconv"
printf '#!/bin/sh\necho "$2:1: error: planted by the test"\nexit 1\n' >"$work/tools/linesetcheck"
chmod +x "$work/tools/linesetcheck"
if "$make_data" --converter "$work/tools/linesetconv" --out "$work/kept" --no-gshhg \
    --lines-from "$work/lake.geojson" --into coast >/dev/null 2>"$work/stderr"; then
  fail "a file failing linesetcheck stops make-data"
elif ! grep -q -E '(coast|rivers): the generated file failed its check' "$work/stderr" || ! grep -q 'planted by the test' "$work/stderr"; then
  fail "a file failing linesetcheck: message with the checker's report" "$(cat "$work/stderr")"
fi
[[ $(cat "$work/kept/world_coast.dat") == "old coast" ]] || fail "a file failing linesetcheck is not written"

checks_end "own lines end to end: all checks passed"
