#!/usr/bin/env bash
# scripts/lib/ogr-lines on small sources written here: GeoJSON inline, made
# into a Shapefile and a GeoPackage with ogr2ogr. Exit code 77 (skipped)
# where gdal-bin or its Python bindings are not installed.
# Usage: ogr_lines_test.sh <source dir>
set -uo pipefail
export LC_ALL=C

ogr_lines=$1/scripts/lib/ogr-lines

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
skip_without_gdal
# shellcheck source=../lib/feature_collection.sh
source "$(dirname "$0")/../lib/feature_collection.sh"
checks_begin ogr-lines-test

# geojson <name> <geometry JSON>...: $work/<name>.geojson, one feature per
# geometry, each with a name that needs quoting in every output format.
geojson() {
  local name=$1
  shift
  feature_collection "$work/$name.geojson" '{"name":"a, \"quoted\"\nname"}' "$@"
}

# convert <name> <driver> <extension>: the GeoJSON as another format.
convert() {
  ogr2ogr -f "$2" "$work/$1.$3" "$work/$1.geojson" -nln "$1" 2>"$work/convert.err" ||
    fail "ogr2ogr makes $1.$3" "$(cat "$work/convert.err")"
}

# lines <case> <source> [options...]: ogr-lines succeeds; its output is in
# $work/out, its messages in $work/err.
lines() {
  local what=$1
  shift
  "$ogr_lines" "$@" >"$work/out" 2>"$work/err" || fail "$what: ogr-lines succeeds" "$(cat "$work/err")"
}

# expect_output <case> <expected text>
expect_output() {
  [[ $(cat "$work/out") == "$2" ]] || fail "$1: output" "$(diff <(printf '%s\n' "$2") "$work/out")"
}

# refused <case> <message pattern> <ogr-lines arguments...>: fails with the
# message and writes nothing, not even the lines of the layers before.
refused() {
  local what=$1 pattern=$2
  shift 2
  if "$ogr_lines" "$@" >"$work/out" 2>"$work/err"; then
    fail "$what: refused" "$(cat "$work/out")"
  elif ! grep -q -- "$pattern" "$work/err"; then
    fail "$what: message /$pattern/" "$(cat "$work/err")"
  fi
  [[ ! -s $work/out ]] || fail "$what: nothing written" "$(head -n 5 "$work/out")"
}

# A line, the same from GeoJSON, Shapefile and GeoPackage; attributes with
# commas, quotes and line breaks do not upset the reading.
geojson line '{"type":"LineString","coordinates":[[10.5,50.25],[10.75,50.5],[11.125,50.0625]]}'
convert line "ESRI Shapefile" shp
convert line GPKG gpkg
for source in line.geojson line.shp line.gpkg; do
  lines "line from $source" "$work/$source"
  expect_output "line from $source" $'# 1\n10.500000;50.250000\n10.750000;50.500000\n11.125000;50.062500'
done

# A polygon with a hole: the outer ring and the hole, each closed.
geojson lake '{"type":"Polygon","coordinates":[[[8,47],[9,47],[9,48],[8,48],[8,47]],[[8.25,47.25],[8.5,47.25],[8.5,47.5],[8.25,47.25]]]}'
convert lake GPKG gpkg
for source in lake.geojson lake.gpkg; do
  lines "polygon with a hole from $source" "$work/$source"
  expect_output "polygon with a hole from $source" \
    $'# 1\n8.000000;47.000000\n9.000000;47.000000\n9.000000;48.000000\n8.000000;48.000000\n8.000000;47.000000\n# 2\n8.250000;47.250000\n8.500000;47.250000\n8.500000;47.500000\n8.250000;47.250000'
done

# A multi-line across the antimeridian, eastward and westward: each part is
# cut where it crosses, halfway along in both (so at latitudes 61 and -11).
geojson dateline '{"type":"MultiLineString","coordinates":[[[170,60],[-170,62]],[[-175,-10],[175,-12]]]}'
convert dateline "ESRI Shapefile" shp
for source in dateline.geojson dateline.shp; do
  lines "multi-line across the antimeridian from $source" "$work/$source"
  expect_output "multi-line across the antimeridian from $source" \
    $'# 1\n170.000000;60.000000\n180.000000;61.000000\n# 2\n-180.000000;61.000000\n-170.000000;62.000000\n# 3\n-175.000000;-10.000000\n-180.000000;-11.000000\n# 4\n180.000000;-11.000000\n175.000000;-12.000000'
done

# Longitudes of 0..360 sources are folded into -180..180.
geojson east '{"type":"LineString","coordinates":[[200,10],[210,11]]}'
lines "longitudes beyond 180" "$work/east.geojson"
expect_output "longitudes beyond 180" $'# 1\n-160.000000;10.000000\n-150.000000;11.000000'

# A projected source: UTM zone 33 north. Easting 500000 is the zone's
# central meridian, 15 degrees east, and 5540000 m of northing along it
# lies at 50.0123 degrees (WGS 84 meridian arc, scale 0.9996); 10 km east
# and north lies east of the meridian and further north.
cat >"$work/utm.geojson" <<'JSON'
{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::32633"}},
 "features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[500000,5540000],[510000,5550000]]}}]}
JSON
lines "projected source" "$work/utm.geojson"
awk -F';' 'NR == 2 && !($1 == "15.000000" && $2 > 50.010 && $2 < 50.015) { bad = 1 }
           NR == 3 && !($1 > 15.13 && $1 < 15.15 && $2 > 50.09 && $2 < 50.11) { bad = 1 }
           END { exit bad || NR != 3 }' "$work/out" ||
  fail "projected source: reprojected to longitude;latitude" "$(cat "$work/out")"

# A Shapefile without a coordinate system is taken as longitude/latitude,
# and says so; one whose numbers cannot be degrees is refused, and goes in
# with --source-srs.
geojson bare '{"type":"LineString","coordinates":[[1.5,2.5],[3.5,4.5]]}'
convert bare "ESRI Shapefile" shp
rm -f "$work/bare.prj"
lines "no coordinate system" "$work/bare.shp"
expect_output "no coordinate system" $'# 1\n1.500000;2.500000\n3.500000;4.500000'
grep -q "has no coordinate system: its coordinates are taken as WGS 84" "$work/err" ||
  fail "no coordinate system: said" "$(cat "$work/err")"
ogr2ogr -f "ESRI Shapefile" "$work/metres.shp" "$work/utm.geojson" 2>/dev/null
rm -f "$work/metres.prj"
refused "metres without a coordinate system" "layer 'metres' has no coordinate system, and its coordinates are not longitude/latitude degrees: feature 0 has a point at 500000 5.54e+06" "$work/metres.shp"
grep -q -- "--source-srs EPSG:NNNN" "$work/err" || fail "metres without a coordinate system: the fix named" "$(cat "$work/err")"
lines "metres with --source-srs" "$work/metres.shp" --source-srs EPSG:32633
[[ $(sed -n 2p "$work/out") == "15.000000;"* ]] || fail "metres with --source-srs: reprojected" "$(cat "$work/out")"

# Every vertex is written: a line of 2000 points, and the 2000 come out.
awk 'BEGIN { printf "{\"type\":\"LineString\",\"coordinates\":["
             for (i = 0; i < 2000; i++) printf "%s[%.4f,%.4f]", (i ? "," : ""), -3 + i * 0.001, 50 + (i % 7) * 0.0001
             print "]}" }' >"$work/long.json"
geojson long "$(cat "$work/long.json")"
lines "long line" "$work/long.geojson"
[[ $(grep -c ';' "$work/out") == 2000 && $(grep -c '^#' "$work/out") == 1 ]] ||
  fail "long line: 2000 points in one polyline" "$(grep -c ';' "$work/out") points"

# Points beside lines are left out and counted; a layer of points only, or
# a source without lines, is refused.
geojson mixed '{"type":"LineString","coordinates":[[1,1],[2,2]]}' '{"type":"Point","coordinates":[5,5]}' \
              '{"type":"MultiPoint","coordinates":[[6,6],[7,7]]}'
lines "lines and points" "$work/mixed.geojson"
expect_output "lines and points" $'# 1\n1.000000;1.000000\n2.000000;2.000000'
grep -q "left out 3 point features" "$work/err" || fail "lines and points: points counted" "$(cat "$work/err")"
geojson towns '{"type":"Point","coordinates":[5,5]}' '{"type":"Point","coordinates":[6,6]}'
convert towns "ESRI Shapefile" shp
refused "point-only GeoJSON" "has no layer with lines: its layer 'towns' holds points only" "$work/towns.geojson"
refused "point-only Shapefile" "has no layer with lines: its layer 'towns' holds points only" "$work/towns.shp"

# Layers of a GeoPackage: all of them, or the one asked for.
ogr2ogr -f GPKG "$work/two.gpkg" "$work/line.geojson" -nln roads 2>/dev/null
ogr2ogr -f GPKG -update "$work/two.gpkg" "$work/lake.geojson" -nln lakes 2>/dev/null
ogr2ogr -f GPKG -update "$work/two.gpkg" "$work/towns.geojson" -nln towns 2>/dev/null
lines "one layer of a GeoPackage" "$work/two.gpkg" --source-layer lakes
[[ $(grep -c '^#' "$work/out") == 2 ]] || fail "one layer of a GeoPackage: its two rings only" "$(cat "$work/out")"
lines "all layers of a GeoPackage, one of points" "$work/two.gpkg"
[[ $(grep -c '^#' "$work/out") == 3 ]] || fail "all layers of a GeoPackage: the line and two rings" "$(cat "$work/out")"
grep -q "read the lines of layers 'roads' 'lakes'; left out layers\? of points only: 'towns'" "$work/err" ||
  fail "all layers of a GeoPackage: the layers read and left out named" "$(cat "$work/err")"
refused "a layer of points asked for" "error: layer 'towns' has no line geometry" "$work/two.gpkg" --source-layer towns

# A GPS track: GPX holds waypoints and track points as layers of points
# beside the track and the route, which are read without being asked for.
cat >"$work/flight.gpx" <<'GPX'
<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="50.1" lon="-5.1"><name>A</name></wpt>
 <trk><name>T</name><trkseg>
  <trkpt lat="50.0" lon="-5.0"><ele>10</ele></trkpt><trkpt lat="50.25" lon="-5.5"><ele>12</ele></trkpt>
  <trkpt lat="50.5" lon="-5.75"><ele>12</ele></trkpt>
 </trkseg></trk>
</gpx>
GPX
lines "a GPX track" "$work/flight.gpx" --source-layer tracks
expect_output "a GPX track" $'# 1\n-5.000000;50.000000\n-5.500000;50.250000\n-5.750000;50.500000'
lines "a GPX file without --source-layer" "$work/flight.gpx"
expect_output "a GPX file without --source-layer" $'# 1\n-5.000000;50.000000\n-5.500000;50.250000\n-5.750000;50.500000'
grep -q "read the lines of layer 'tracks'; left out layers of points only: 'waypoints' 'route_points' 'track_points'" "$work/err" ||
  fail "a GPX file without --source-layer: the layers named" "$(cat "$work/err")"
refused "unknown layer" "has no layer 'rivers'; its layers:" "$work/two.gpkg" --source-layer rivers

# What OGR cannot read.
echo "not a map" >"$work/notes.geojson"
refused "unreadable source" "OGR cannot read" "$work/notes.geojson"
refused "missing source" "OGR cannot read" "$work/missing.shp"
refused "no source" "no SOURCE given" --source-layer lakes

checks_end "ogr-lines: all checks passed"
