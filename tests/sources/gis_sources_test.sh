#!/usr/bin/env bash
# GIS sources as data makers hold them, through scripts/make-data (without
# GSHHG) and scripts/lib/ogr-lines: projected sources, sources without a
# coordinate system, multi-layer formats, frame edges a hair off the frame,
# large sources and their thinning and memory figure, and make-data's
# messages. Every source is written here, the projected ones made with
# ogr2ogr. Exit code 77 (skipped) where GDAL's programs or Python bindings
# are not installed.
# Usage: gis_sources_test.sh <source dir> <linesetconv>
set -uo pipefail
export LC_ALL=C

source_dir=$(cd "$1" && pwd)
converter=$2
make_data=$source_dir/scripts/make-data
ogr_lines=$source_dir/scripts/lib/ogr-lines

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
skip_without_gdal
# shellcheck source=../lib/feature_collection.sh
source "$(dirname "$0")/../lib/feature_collection.sh"
checks_begin gis-sources-test

# make <out dir> <make-data options...>: make-data without GSHHG; its exit
# status in $status, its messages in $work/stderr.
make() {
  local out=$1
  shift
  timeout 120 "$make_data" --converter "$converter" --out "$out" --no-gshhg "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
}

# lines_of <line-set file>: its points as "lon lat", one a line, the
# copies beyond +-180 left out.
lines_of() { awk 'NR > 1 && NF == 2 && $1 >= -180 && $1 <= 180' "$1"; }

# has_point <case> <line-set file> <lon> <lat>: a point within 0.001
# degrees of lon lat.
has_point() {
  awk -v x="$3" -v y="$4" 'NR > 1 && NF == 2 && ($1 - x) ^ 2 + ($2 - y) ^ 2 < 1e-6 { found = 1 } END { exit !found }' "$2" ||
    fail "$1: a point at $3 $4" "$(head -n 20 "$2")"
}

# polylines_of <line-set file>: the polyline count of its first line.
polylines_of() { head -n 1 "$1" | cut -d ' ' -f 1; }

# ---- projected sources: every line comes through ---------------------------

# Three lines in degrees: Cornwall, Hampshire and Brittany, each of two
# points, made into UTM 30N and 33N, the British National Grid, Lambert-93
# and Europe's LAEA; and a lake with an island near Kraków, in UTM 34N.
feature_collection "$work/england.geojson" '{}' \
  '{"type":"LineString","coordinates":[[-5.5,50.1],[-5.0,50.3]]}' \
  '{"type":"LineString","coordinates":[[-1.4,50.9],[-1.1,51.0]]}' \
  '{"type":"LineString","coordinates":[[-4.0,48.5],[-3.5,48.6]]}'
for crs in EPSG:32630 EPSG:32633 EPSG:27700 EPSG:2154 EPSG:3035; do
  projected=$work/england-${crs#EPSG:}.gpkg
  ogr2ogr -f GPKG "$projected" "$work/england.geojson" -t_srs "$crs" 2>"$work/convert.err" ||
    fail "ogr2ogr makes the lines in $crs" "$(cat "$work/convert.err")"
  make "$work/projected" --lines-from "$projected" --into coast
  if [[ $status != 0 ]]; then
    fail "lines in $crs: make-data succeeds" "$(cat "$work/stderr")"
    continue
  fi
  [[ $(polylines_of "$work/projected/world_coast.dat") == 3 ]] ||
    fail "lines in $crs: all three polylines" "$(cat "$work/projected/world_coast.dat" "$work/stderr")"
  for point in "-5.5 50.1" "-5.0 50.3" "-1.4 50.9" "-1.1 51.0" "-4.0 48.5" "-3.5 48.6"; do
    # shellcheck disable=SC2086  # lon and lat
    has_point "lines in $crs" "$work/projected/world_coast.dat" $point
  done
  grep -q "coast: added 3 polylines" "$work/stderr" || fail "lines in $crs: make-data counts three" "$(cat "$work/stderr")"
done
feature_collection "$work/lake.geojson" '{}' \
  '{"type":"Polygon","coordinates":[[[19.8,50.0],[20.2,50.0],[20.2,50.2],[19.8,50.2],[19.8,50.0]],[[19.95,50.05],[20.05,50.05],[20.0,50.1],[19.95,50.05]]]}'
ogr2ogr -f GPKG "$work/lake-34.gpkg" "$work/lake.geojson" -t_srs EPSG:32634 2>/dev/null
make "$work/projected" --lines-from "$work/lake-34.gpkg" --into coast
[[ $status == 0 && $(polylines_of "$work/projected/world_coast.dat") == 2 ]] ||
  fail "a lake with its island in UTM 34N: both rings" "$(cat "$work/stderr")"
# A region still reads what lies in it, in degrees, and nothing else.
make "$work/projected" --lines-from "$work/england-32630.gpkg" --into coast --region -6/-3/48/50.5
[[ $status == 0 && $(polylines_of "$work/projected/world_coast.dat") == 2 ]] ||
  fail "lines in UTM 30N, a region in the west: Cornwall and Brittany" "$(cat "$work/projected/world_coast.dat" "$work/stderr")"

# ---- a source must be in degrees, all of it or nothing ----------------------

# folder_state <dir>: every file in it with its checksum.
folder_state() { (cd "$1" && cksum -- * | sort); }
make "$work/kept" --lines-from "$work/england.geojson" --into coast
kept_state=$(folder_state "$work/kept")
# The lines and a short one at the origin of a conic projection centred on
# France, as a Shapefile without its .prj: refused whole, though the line at
# the origin (its metres within +-90) could pass for degrees; then they go
# in right with --source-srs.
conic="+proj=lcc +lat_1=49 +lat_2=44 +lat_0=46.5 +lon_0=3 +x_0=0 +y_0=0 +ellps=GRS80 +units=m"
feature_collection "$work/conic.geojson" '{}' \
  '{"type":"LineString","coordinates":[[-5.5,50.1],[-5.0,50.3]]}' \
  '{"type":"LineString","coordinates":[[-1.4,50.9],[-1.1,51.0]]}' \
  '{"type":"LineString","coordinates":[[-4.0,48.5],[-3.5,48.6]]}' \
  '{"type":"LineString","coordinates":[[2.9995,46.4996],[3.0005,46.5004]]}'
ogr2ogr -f "ESRI Shapefile" "$work/bare-l93.shp" "$work/conic.geojson" -t_srs "$conic" 2>/dev/null
rm -f "$work/bare-l93.prj"
# refused_by_make <case> <message pattern> <make-data options...>: exit 1,
# the message, and the folder $work/kept as it was.
refused_by_make() {
  local what=$1 pattern=$2
  shift 2
  make "$work/kept" "$@"
  [[ $status == 1 ]] || fail "$what: make-data exits 1, not $status" "$(cat "$work/stderr")"
  grep -q -F -- "$pattern" "$work/stderr" || fail "$what: message '$pattern'" "$(cat "$work/stderr")"
  [[ $(folder_state "$work/kept") == "$kept_state" ]] || fail "$what: the data folder unchanged"
}
refused_by_make "a projected Shapefile without a coordinate system" \
  "'$work/bare-l93.shp' layer 'bare-l93' has no coordinate system, and its coordinates are not longitude/latitude degrees" \
  --lines-from "$work/bare-l93.shp" --into coast
grep -q -F -- "--source-srs EPSG:NNNN" "$work/stderr" && grep -q -F -- "ogr2ogr -t_srs EPSG:4326" "$work/stderr" ||
  fail "a projected Shapefile without a coordinate system: both fixes named" "$(cat "$work/stderr")"
make "$work/bare" --lines-from "$work/bare-l93.shp" --into coast --source-srs "$conic"
if [[ $status == 0 ]]; then
  [[ $(polylines_of "$work/bare/world_coast.dat") == 4 ]] || fail "--source-srs: four polylines" "$(cat "$work/stderr")"
  has_point "--source-srs" "$work/bare/world_coast.dat" -1.4 50.9
  has_point "--source-srs" "$work/bare/world_coast.dat" 2.9995 46.4996
  grep -q -F "srs $conic" "$work/bare/make-data.txt" || fail "--source-srs: recorded" "$(cat "$work/bare/make-data.txt")"
else
  fail "--source-srs: make-data succeeds" "$(cat "$work/stderr")"
fi
# A coordinate system that cannot be transformed to WGS 84: a local grid.
ogr2ogr -f "ESRI Shapefile" "$work/site.shp" "$work/england.geojson" 2>/dev/null
echo 'LOCAL_CS["site grid",UNIT["metre",1]]' >"$work/site.prj"
refused_by_make "a local grid" "'$work/site.shp' layer 'site': its coordinate system 'site grid' cannot be transformed" \
  --lines-from "$work/site.shp" --into coast
# Points off the globe in a source in degrees are named by feature, once
# for all its rings: one feature of twelve rings, each with a point at 95.
rings=
for ((k = 0; k < 12; k++)); do
  rings+="${rings:+,}[[[$k,10],[$k.5,10],[$k.5,95],[$k,10]]]"
done
feature_collection "$work/rings.geojson" '{}' "{\"type\":\"MultiPolygon\",\"coordinates\":[$rings]}"
"$ogr_lines" "$work/rings.geojson" >"$work/out" 2>"$work/err"
[[ $(grep -c "feature 0: left out 12 points" "$work/err") == 1 ]] && ! grep -q "more features" "$work/err" ||
  fail "points off the globe counted by feature, not by ring" "$(cat "$work/err")"

# ---- multi-layer formats -------------------------------------------------------

# A GPX file with a track and a route, waypoints beside them: both lines go
# in without --source-layer, and the layers read and left out are named.
cat >"$work/fiji.gpx" <<'GPX'
<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="-17.75" lon="177.45"><name>Nadi</name></wpt>
 <rte><name>R</name><rtept lat="-17.75" lon="177.45"/><rtept lat="-18.05" lon="178.55"/></rte>
 <trk><name>T</name><trkseg><trkpt lat="-18.05" lon="178.55"/><trkpt lat="-16.8" lon="179.9"/></trkseg></trk>
</gpx>
GPX
make "$work/gpx" --lines-from "$work/fiji.gpx" --into coast
if [[ $status == 0 ]]; then
  has_point "a GPX file" "$work/gpx/world_coast.dat" 177.45 -17.75
  has_point "a GPX file" "$work/gpx/world_coast.dat" 179.9 -16.8
  grep -q "read the lines of layers 'routes' 'tracks'; left out layers of points only: 'waypoints' 'route_points' 'track_points'" \
    "$work/stderr" || fail "a GPX file: the layers named" "$(cat "$work/stderr")"
else
  fail "a GPX file without --source-layer: make-data succeeds" "$(cat "$work/stderr")"
fi
# Waypoints only: refused, its layers named.
cat >"$work/waypoints.gpx" <<'GPX'
<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="-17.75" lon="177.45"><name>Nadi</name></wpt><wpt lat="-18.05" lon="178.55"><name>Suva</name></wpt>
</gpx>
GPX
refused_by_make "a GPX file of waypoints" \
  "has no layer with lines: its layers 'waypoints' 'route_points' 'track_points' hold points only, and 'routes' 'tracks' nothing" \
  --lines-from "$work/waypoints.gpx" --into coast

# ---- frame edges by the source's own precision ------------------------------

# expect_lines <case> <expected output> <ogr-lines arguments...>
expect_lines() {
  local what=$1 expected=$2
  shift 2
  if ! timeout 60 "$ogr_lines" "$@" >"$work/out" 2>"$work/err"; then
    fail "$what: ogr-lines succeeds" "$(cat "$work/err")"
  elif [[ $(cat "$work/out") != "$expected" ]]; then
    fail "$what: output" "$(diff <(printf '%s\n' "$expected") "$work/out")"
  fi
}
# A maritime zone bounded at the web-map limit: an edge from -85.05 to the
# limit itself, a run along -179.99999 and real edges. A Fiji zone cut at
# 179.99928 with a spur out to 180 and straight back. Only the real edges
# are left, ending on 180.
feature_collection "$work/maritime.geojson" '{}' \
  '{"type":"Polygon","coordinates":[[[-150,-85.05],[-180,-85.05113],[-179.99999,-85.05],[-179.99999,-84.45],[-170,-80],[-150,-80],[-150,-85.05]]]}' \
  '{"type":"Polygon","coordinates":[[[177,-20],[179.99928,-20],[179.99928,-16],[177,-16],[177,-18],[180,-18.008],[177,-18],[177,-20]]]}'
expect_lines "frame edges a hair off the frame" \
  $'# 1\n-180.000000;-84.450000\n-170.000000;-80.000000\n-150.000000;-80.000000\n-150.000000;-85.050000\n# 2\n180.000000;-16.000000\n177.000000;-16.000000\n177.000000;-18.000000\n177.000000;-20.000000\n180.000000;-20.000000' \
  "$work/maritime.geojson"
# A quantised TopoJSON (steps of 0.0036 by 0.0018 degrees) cut one step
# short of 180, at 179.9964: that is 180 to its precision. The same
# coordinates in GeoJSON, which states no precision, keep the edge.
cat >"$work/zone.topojson" <<'JSON'
{"type":"Topology","transform":{"scale":[0.0036,0.0018],"translate":[-180,-90]},
 "objects":{"zone":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[0]]}]}},
 "arcs":[[[99000,39000],[999,0],[0,2000],[-999,0],[0,-2000]]]}
JSON
expect_lines "a quantised TopoJSON cut a step short of 180" \
  $'# 1\n180.000000;-16.200000\n176.400000;-16.200000\n176.400000;-19.800000\n180.000000;-19.800000' \
  "$work/zone.topojson"
feature_collection "$work/zone.geojson" '{}' \
  '{"type":"Polygon","coordinates":[[[176.4,-19.8],[179.9964,-19.8],[179.9964,-16.2],[176.4,-16.2],[176.4,-19.8]]]}'
expect_lines "the same in GeoJSON" \
  $'# 1\n176.400000;-19.800000\n179.996400;-19.800000\n179.996400;-16.200000\n176.400000;-16.200000\n176.400000;-19.800000' \
  "$work/zone.geojson"
# Real coast near 180 is kept: an island shaped like Taveuni across it,
# with vertices 0.0012 to 0.0018 degrees from it, and Aleutian islands cut
# at 180 into one polygon each side.
feature_collection "$work/islands.geojson" '{}' \
  '{"type":"Polygon","coordinates":[[[179.88,-16.80],[179.9985,-16.70],[-179.9982,-16.68],[-179.92,-16.75],[-179.95,-16.95],[179.9988,-17.02],[179.90,-16.95],[179.88,-16.80]]]}' \
  '{"type":"MultiPolygon","coordinates":[[[[179.2,51.3],[179.9985,51.45],[180,51.5],[180,51.9],[179.6,52.0],[179.2,51.3]]],[[[-180,51.5],[-179.5,51.4],[-179.1,51.6],[-180,51.9],[-180,51.5]]]]}'
expect_lines "Taveuni and the Aleutians across 180" \
  "$(printf '%s\n' '# 1' '180.000000;-17.018359' '179.998800;-17.020000' '179.900000;-16.950000' '179.880000;-16.800000' \
        '179.998500;-16.700000' '180.000000;-16.690909' '# 2' '-180.000000;-16.690909' '-179.998200;-16.680000' \
        '-179.920000;-16.750000' '-179.950000;-16.950000' '-180.000000;-17.018359' '# 3' '180.000000;51.900000' \
        '179.600000;52.000000' '179.200000;51.300000' '179.998500;51.450000' '180.000000;51.500000' '# 4' \
        '-180.000000;51.500000' '-179.500000;51.400000' '-179.100000;51.600000' '-180.000000;51.900000')" \
  "$work/islands.geojson"
# Through make-data, copies beyond 180 included: no edge along -85.05 or
# along 180, and both sides of Taveuni.
make "$work/frame" --lines-from "$work/maritime.geojson" --into coast --lines-from "$work/islands.geojson" --into coast
if [[ $status == 0 ]]; then
  awk 'NF == 6 { have = 0; next }
       NF == 2 && NR > 1 {
           x = $1 > 180 ? $1 - 360 : ($1 < -180 ? $1 + 360 : $1)
           if (have && ((py < -85.04 && $2 < -85.04) || (px * px >= 179.999 ^ 2 && x * x >= 179.999 ^ 2)))
               { print "edge " px " " py " to " x " " $2; bad = 1 }
           have = 1; px = x; py = $2
       }
       END { exit bad }' "$work/frame/world_coast.dat" >"$work/edges" ||
    fail "make-data: no edge along -85.05 or 180" "$(cat "$work/edges")"
  has_point "make-data: Taveuni west of 180" "$work/frame/world_coast.dat" 179.9985 -16.70
  has_point "make-data: Taveuni east of 180" "$work/frame/world_coast.dat" -179.9982 -16.68
else
  fail "make-data with frame edges a hair off the frame" "$(cat "$work/stderr")"
fi

# ---- thinning and the memory figure --------------------------------------------

# A coast of 20,001 points a metre apart along 50 N, wavering by 0.3 m, with
# a headland 500 m out at its middle: thinned by default to what the map
# can show (the headland's tip stays), whole with --simplify 0, and refused
# above --memory-budget.
awk 'BEGIN { printf "{\"type\":\"LineString\",\"coordinates\":["
             for (i = 0; i <= 20000; i++) {
                 y = 50 + 0.3 * (i % 2) / 111320
                 if (i >= 9500 && i <= 10500) y += (500 - (i < 10000 ? 10000 - i : i - 10000)) / 111320
                 printf "%s[%.8f,%.8f]", (i ? "," : ""), -4 + i / 71556.0, y
             }
             print "]}" }' >"$work/dense.json"
feature_collection "$work/dense.geojson" '{}' "$(cat "$work/dense.json")"
# points_of <line-set file>: its point count.
points_of() { awk 'NR > 1 && NF == 2 { n++ } END { print n + 0 }' "$1"; }
# host_figure <line-set file>: the memory the plug-in keeps for it, from
# its records (per polyline 63 bytes, per point 22, 32 per run of 32, and
# 6), as make-data writes it.
host_figure() {
  awk 'NR == 1 { n = $1 } NR > 1 && NF == 2 { p++ }
       END { b = 63 * n + int((n + 31) / 32) * 32 + 22 * p + 6
             if (b < 104857.6) printf "%d bytes", b; else printf "%.1f MiB", b / 1048576 }' "$1"
}
make "$work/thin" --lines-from "$work/dense.geojson" --into coast
if [[ $status == 0 ]]; then
  [[ $(points_of "$work/thin/world_coast.dat") -lt 20 ]] ||
    fail "a 1-metre coast thinned by default" "$(points_of "$work/thin/world_coast.dat") points"
  has_point "a 1-metre coast thinned: the headland's tip" "$work/thin/world_coast.dat" -3.860249 50.004492
  grep -q "thinned [0-9]* points away, keeping every line within 89.75 m" "$work/stderr" ||
    fail "a 1-metre coast thinned: said" "$(cat "$work/stderr")"
  grep -q -F "$(host_figure "$work/thin/world_coast.dat") in the host" "$work/stderr" ||
    fail "a 1-metre coast thinned: its memory in the host" "$(cat "$work/stderr")"
else
  fail "a 1-metre coast through make-data" "$(cat "$work/stderr")"
fi
make "$work/whole" --lines-from "$work/dense.geojson" --into coast --simplify 0
if [[ $status == 0 ]]; then
  [[ $(points_of "$work/whole/world_coast.dat") -ge 20001 ]] ||
    fail "a 1-metre coast with --simplify 0: every point" "$(points_of "$work/whole/world_coast.dat") points"
  grep -q -F "$(host_figure "$work/whole/world_coast.dat") in the host" "$work/stderr" &&
    grep -q "the two sets take [0-9.]* MiB of the host's memory" "$work/stderr" ||
    fail "a 1-metre coast whole: its memory in the host" "$(cat "$work/stderr")"
  ! grep -q thinned "$work/stderr" || fail "--simplify 0 thins nothing" "$(cat "$work/stderr")"
else
  fail "a 1-metre coast with --simplify 0" "$(cat "$work/stderr")"
fi
refused_by_make "a set above the memory budget" "above --memory-budget 0.1 MiB: thin the lines of --lines-from more (--simplify METRES" \
  --lines-from "$work/dense.geojson" --into coast --simplify 0 --memory-budget 0.1

# ---- make-data's messages ------------------------------------------------------

# One polyline is "1 polyline"; a region across 180 given with E west of W
# is refused with the way to write it; an --if-needed run without GSHHG
# names no resolution.
make "$work/one" --lines-from "$work/england.geojson" --source-layer england --into coast --region -6/-4.5/50/51
grep -q "coast: added 1 polyline, 2 points of" "$work/stderr" && grep -q "world_coast.dat: 1 polyline, 2 points," "$work/stderr" ||
  fail "one polyline in the singular" "$(cat "$work/stderr")"
make "$work/one" --lines-from "$work/england.geojson" --source-layer england --into coast --region -6/-4.5/50/51 --if-needed
grep -q "already holds the lines of these options, region -6/-4.5/50/51, without GSHHG; nothing to do" "$work/stderr" &&
  ! grep -q "resolution" "$work/stderr" || fail "--if-needed without GSHHG: the summary names no resolution" "$(cat "$work/stderr")"
refused_by_make "a region across 180 with E west of W" \
  "--region 165/-160/-20/-10: need W < E, at most 360 degrees wide within -360..360, and -90 <= S < N <= 90; to cross the antimeridian give E beyond 180: 165/200/-20/-10" \
  --lines-from "$work/fiji.gpx" --into coast --region 165/-160/-20/-10

checks_end "GIS sources through make-data and ogr-lines: all checks passed"
