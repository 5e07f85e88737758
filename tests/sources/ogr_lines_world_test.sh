#!/usr/bin/env bash
# scripts/lib/ogr-lines on what whole-world and hostile sources hold, in
# small GeoJSON sources written here: rings across and along the
# antimeridian, sources bounded at a projection's limit, coordinates that
# are not finite or lie off the globe, nested collections, awkward file and
# layer names, sources that yield no line, and --region. Exit code 77
# (skipped) where GDAL's programs or Python bindings are not installed.
# Usage: ogr_lines_world_test.sh <source dir>
set -uo pipefail
export LC_ALL=C

ogr_lines=$(cd "$1" && pwd)/scripts/lib/ogr-lines

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
skip_without_gdal
# shellcheck source=../lib/feature_collection.sh
source "$(dirname "$0")/../lib/feature_collection.sh"
checks_begin ogr-lines-world-test

# source_of <file> <geometry JSON>...: a source of one feature per
# geometry, without properties.
source_of() {
  local file=$1
  shift
  feature_collection "$file" '{}' "$@"
}

# run <ogr-lines arguments...>: output in $work/out, messages in $work/err,
# exit status in $status. A source that makes ogr-lines loop for ever fails
# the check instead of the test run.
run() {
  timeout 30 "$ogr_lines" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# expect <case> <expected output> <ogr-lines arguments...>: succeeds with
# exactly that output.
expect() {
  local what=$1 expected=$2
  shift 2
  run "$@"
  if [[ $status != 0 ]]; then
    fail "$what: succeeds (exit $status)" "$(cat "$work/err")"
  elif [[ $(cat "$work/out") != "$expected" ]]; then
    fail "$what: output" "$(diff <(printf '%s\n' "$expected") "$work/out")"
  fi
}

# refused <case> <message pattern> <ogr-lines arguments...>: exit status 1,
# the message, and nothing written.
refused() {
  local what=$1 pattern=$2
  shift 2
  run "$@"
  [[ $status == 1 ]] || fail "$what: exit status 1, not $status" "$(head -n 5 "$work/out")"
  grep -q -- "$pattern" "$work/err" || fail "$what: message /$pattern/" "$(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$what: nothing written" "$(head -n 5 "$work/out")"
}

# No point written is ever nan or inf, whatever the source.
all_finite() {
  ! grep -q -i 'nan\|inf' "$work/out" || fail "$1: every coordinate finite" "$(grep -i 'nan\|inf' "$work/out")"
}

# Rings across the antimeridian, drawn with vertices on -180 and +180 (an
# edge from one to the other: once a 0/0) or without: each becomes two
# polylines, one on each side, that end at the crossing; no edge runs along
# 180 and none spans the globe.
declare -A outputs
outputs[across_two_sides]=$'# 1\n180.000000;10.000000\n170.000000;10.000000\n170.000000;-10.000000\n180.000000;-10.000000\n# 2\n-180.000000;-10.000000\n-170.000000;-10.000000\n-170.000000;10.000000\n-180.000000;10.000000'
# Rings along the antimeridian, a land cut there into one polygon on each
# side: the edge on 180 is not coast, so each ring is one open polyline.
outputs[along_two_sides]=$'# 1\n180.000000;70.000000\n170.000000;70.000000\n170.000000;60.000000\n180.000000;60.000000\n# 2\n-180.000000;60.000000\n-170.000000;60.000000\n-170.000000;70.000000\n-180.000000;70.000000'
# Lines that touch the antimeridian at a vertex and turn back: the vertex
# lies on the line's side, whatever sign it is written with, and the line
# stays one polyline (a vertex on the other side would cut it in two).
outputs[touching_one_side]=$'# 1\n170.000000;10.000000\n180.000000;12.000000\n170.000000;14.000000\n# 2\n180.000000;20.000000\n175.000000;21.000000\n176.000000;22.000000\n# 3\n-170.000000;30.000000\n-180.000000;32.000000\n-170.000000;34.000000'
# clang-format off
antimeridian_cases=(
  "lines touching 180 at vertices written with the other sign|touching_one_side|{\"type\":\"MultiLineString\",\"coordinates\":[[[170,10],[-180,12],[170,14]],[[-180,20],[175,21],[176,22]],[[-170,30],[180,32],[-170,34]]]}"
  "ring with vertices on -180 and 180|across_two_sides|{\"type\":\"Polygon\",\"coordinates\":[[[170,-10],[180,-10],[-180,-10],[-170,-10],[-170,10],[-180,10],[180,10],[170,10],[170,-10]]]}"
  "ring that jumps across|across_two_sides|{\"type\":\"Polygon\",\"coordinates\":[[[170,-10],[-170,-10],[-170,10],[170,10],[170,-10]]]}"
  "ring in 0..360 longitudes|across_two_sides|{\"type\":\"Polygon\",\"coordinates\":[[[170,-10],[190,-10],[190,10],[170,10],[170,-10]]]}"
  "rings along 180 and -180|along_two_sides|{\"type\":\"MultiPolygon\",\"coordinates\":[[[[170,60],[180,60],[180,70],[170,70],[170,60]]],[[[-180,60],[-170,60],[-170,70],[-180,70],[-180,60]]]]}"
  "rings along 180 written as -180|along_two_sides|{\"type\":\"MultiPolygon\",\"coordinates\":[[[[170,60],[-180,60],[-180,70],[170,70],[170,60]]],[[[180,60],[-170,60],[-170,70],[180,70],[180,60]]]]}"
)
# clang-format on
for row in "${antimeridian_cases[@]}"; do
  IFS='|' read -r what expected geometry <<<"$row"
  source_of "$work/world.geojson" "$geometry"
  expect "$what" "${outputs[$expected]}" "$work/world.geojson"
  all_finite "$what"
done
grep -q "left out 2 edges on the frame of the source" "$work/err" ||
  fail "rings along 180: the frame edges counted" "$(cat "$work/err")"

# A world bounded at the limit of web maps, as land polygons made for them
# are: Antarctica's ring runs along 180, -180 and the bounding parallel, an
# arctic ring along the northern one. Only the coast is left: one polyline
# each. The same in degrees with the limit rounded (85.05) or in full, and
# in the projection itself.
bounded_world() {  # <file> <limit>
  local s=-$2 n=$2
  source_of "$1" \
    "{\"type\":\"Polygon\",\"coordinates\":[[[-180,$s],[-180,-70],[-90,-72],[0,-75],[90,-72],[180,-70],[180,$s],[90,$s],[0,$s],[-90,$s],[-180,$s]]]}" \
    "{\"type\":\"Polygon\",\"coordinates\":[[[-20,80],[-10,$n],[10,$n],[20,80],[-20,80]]]}"
}
bounded_output() {  # <limit as written>
  printf '%s\n' '# 1' '-180.000000;-70.000000' '-90.000000;-72.000000' '0.000000;-75.000000' \
    '90.000000;-72.000000' '180.000000;-70.000000' '# 2' "10.000000;$1" '20.000000;80.000000' \
    '-20.000000;80.000000' "-10.000000;$1"
}
bounded_world "$work/rounded.geojson" 85.05
expect "world bounded at 85.05" "$(bounded_output 85.050000)" "$work/rounded.geojson"
bounded_world "$work/limit.geojson" 85.0511287798
expect "world bounded at 85.0511287798" "$(bounded_output 85.051129)" "$work/limit.geojson"
ogr2ogr -f GeoJSON "$work/mercator.geojson" "$work/limit.geojson" -t_srs EPSG:3857 2>"$work/convert.err" ||
  fail "ogr2ogr makes the web-map world" "$(cat "$work/convert.err")"
expect "world in web-map metres" "$(bounded_output 85.051129)" "$work/mercator.geojson"
# A parallel at the limit is frame only where the source stops there: a
# source that goes on to the pole keeps its edge along 85.05.
source_of "$work/beyond.geojson" '{"type":"LineString","coordinates":[[-10,85.05],[10,85.05]]}' \
  '{"type":"LineString","coordinates":[[0,-10],[1,89.5]]}'
expect "an edge along 85.05 of a source that reaches 89.5" \
  $'# 1\n-10.000000;85.050000\n10.000000;85.050000\n# 2\n0.000000;-10.000000\n1.000000;89.500000' "$work/beyond.geojson"

# Points that are not finite or lie off the globe: each is left out and its
# line broken there, and its feature is named; the folding of longitudes
# never loops on them.
source_of "$work/hostile.geojson" \
  '{"type":"LineString","coordinates":[[10,10],[1e17,10],[11,11],[12,12]]}' \
  '{"type":"LineString","coordinates":[[20,20],[Infinity,21],[21,21],[22,22]]}' \
  '{"type":"LineString","coordinates":[[-1e300,30],[30,30],[31,31],[32,NaN]]}' \
  '{"type":"LineString","coordinates":[[40,40],[41,41],[42,1e17],[43,43],[44,44]]}'
expect "coordinates not finite or off the globe" \
  $'# 1\n11.000000;11.000000\n12.000000;12.000000\n# 2\n21.000000;21.000000\n22.000000;22.000000\n# 3\n30.000000;30.000000\n31.000000;31.000000\n# 4\n40.000000;40.000000\n41.000000;41.000000\n# 5\n43.000000;43.000000\n44.000000;44.000000' \
  "$work/hostile.geojson"
for feature in "0: left out 1 point not" "1: left out 1 point not" "2: left out 2 points" "3: left out 1 point not"; do
  grep -q "hostile.geojson' layer 'hostile' feature $feature" "$work/err" ||
    fail "coordinates off the globe: source and feature $feature named" "$(cat "$work/err")"
done

# The same in a source to be reprojected (web-map metres), where a huge
# coordinate once kept the reprojection itself busy for ever.
cat >"$work/hostile-metres.geojson" <<'JSON'
{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::3857"}},
 "features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":
  [[0,0],[Infinity,10],[100000,100000],[200000,200000],[1e30,5],[300000,300000],[400000,400000]]}}]}
JSON
run "$work/hostile-metres.geojson"
[[ $status == 0 && $(grep -c '^#' "$work/out") == 2 && $(grep -c ';' "$work/out") == 4 ]] ||
  fail "coordinates off the globe in metres: two polylines of two points (exit $status)" "$(cat "$work/out" "$work/err")"
grep -q "layer 'hostile-metres' feature 0: left out 2 points" "$work/err" ||
  fail "coordinates off the globe in metres: feature named" "$(cat "$work/err")"

# Every line of nested collections: 20 levels deep, one line string at each
# level and one more at the bottom, 21 polylines in the order of the source.
nested='{"type":"LineString","coordinates":[[0,1],[0,2]]}'
for ((level = 1; level <= 20; level++)); do
  nested="{\"type\":\"GeometryCollection\",\"geometries\":[{\"type\":\"LineString\",\"coordinates\":[[$level,1],[$level,2]]},$nested]}"
done
source_of "$work/nested.geojson" "$nested"
expect "collection 20 levels deep" \
  "$(for ((level = 20; level >= 0; level--)); do printf '# %d\n%d.000000;1.000000\n%d.000000;2.000000\n' $((21 - level)) $level $level; done)" \
  "$work/nested.geojson"

# A CSV whose geometry text is nested deeper than OGR reads (33 collections
# around a line string): that feature is left out and named by its nesting,
# not as a feature without geometry; the line beside it is read.
deep='LINESTRING (1 1,2 2)'
for ((level = 1; level <= 33; level++)); do deep="GEOMETRYCOLLECTION ($deep)"; done
printf 'id,WKT\n1,"%s"\n2,"LINESTRING (3 4,5 6)"\n' "$deep" >"$work/deep.csv"
expect "geometry text nested 34 levels deep" $'# 1\n3.000000;4.000000\n5.000000;6.000000' "$work/deep.csv"
grep -q "left out 1 features whose geometry text is nested too deeply for OGR to read (34 levels" "$work/err" ||
  fail "geometry text nested 34 levels deep: named by its nesting" "$(cat "$work/err")"
grep -q "without geometry" "$work/err" && fail "geometry text nested 34 levels deep: not a feature without geometry"

# A source in degrees whose lines are all cut to single points by a few
# points off the globe is refused for them, its features named, not as a
# source whose points are not degrees; one whose points mostly are not is.
source_of "$work/few.geojson" '{"type":"LineString","coordinates":[[10,10],[11,1e308]]}' \
  '{"type":"LineString","coordinates":[[12,12],[13,1e308]]}' '{"type":"LineString","coordinates":[[14,14],[15,-1e308]]}'
refused "a few points off the globe in degrees" "layer 'few' yields no polyline: .*(3 features hold points not finite or off the globe" \
  "$work/few.geojson"
grep -q "feature 2: left out 1 point not finite" "$work/err" || fail "a few points off the globe: the features named" "$(cat "$work/err")"
grep -q "not longitude/latitude degrees" "$work/err" && fail "a few points off the globe: not called other than degrees"
source_of "$work/metres.geojson" '{"type":"LineString","coordinates":[[500000,5540000],[510000,5550000]]}'
refused "metres taken as degrees" "are not longitude/latitude degrees" "$work/metres.geojson"

# --source-name: the messages name the source so, never the path read, OGR's
# own texts too, for a file and for the files of a folder.
echo '{"type":"FeatureCollection","features":[' >"$work/torn.geojson"
refused "a torn source read under another name" "OGR cannot read 'lake given' as vector data" \
  --source-name "lake given" "$work/torn.geojson"
mkdir -p "$work/shapes"
echo "not a shape" >"$work/shapes/a.shp"
refused "a folder of a broken Shapefile read under another name" "'given\\\\nshapes'" \
  --source-name $'given\nshapes' "$work/shapes"
for what in torn shapes; do
  run --source-name "named" "$work/$what"
  grep -q -F "$work" "$work/err" && fail "--source-name: no message names the path read ($what)" "$(cat "$work/err")"
  grep -q Traceback "$work/err" && fail "--source-name: a message, not a traceback ($what)" "$(cat "$work/err")"
done

# Awkward names, taken as data: a file whose name holds a quote, a newline,
# a byte that is not UTF-8, or starts with a dash (after "--"), or looks
# like an option; a layer
# whose name holds all of these, by --source-layer, and the layers of a
# GeoPackage named like SQL (it takes neither a newline nor a leading dash).
short_line=$'# 1\n1.000000;2.000000\n3.000000;4.000000'
odd_layer=$'-odd "layer"\nname'
source_of "$work/plain.geojson" '{"type":"LineString","coordinates":[[1,2],[3,4]]}'
for name in 'a"quote.geojson' $'new\nline.geojson' '-dash.geojson' '--help' "it's.geojson" $'not\xffutf-8.geojson'; do
  cp "$work/plain.geojson" "$work/$name"
  (cd "$work" && timeout 30 "$ogr_lines" -- "$name" >"$work/out" 2>"$work/err") ||
    fail "file named ${name@Q}: read" "$(cat "$work/err")"
  [[ $(cat "$work/out") == "$short_line" ]] || fail "file named ${name@Q}: its line" "$(cat "$work/out")"
done
printf '{"type":"FeatureCollection","name":"-odd \\"layer\\"\\nname","features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}}]}\n' \
  >"$work/odd-layer.geojson"
expect "layer named ${odd_layer@Q}" "$short_line" "$work/odd-layer.geojson" --source-layer "$odd_layer"
expect "layer named ${odd_layer@Q} as --source-layer=" "$short_line" "$work/odd-layer.geojson" "--source-layer=$odd_layer"
if ! ogr2ogr -f GPKG "$work/odd.gpkg" "$work/plain.geojson" -nln 'odd "layer"' 2>/dev/null ||
  ! ogr2ogr -f GPKG -update "$work/odd.gpkg" "$work/plain.geojson" -nln 'b"; DROP TABLE x; --' 2>/dev/null; then
  fail "ogr2ogr makes a GeoPackage of awkwardly named layers"
fi
expect "a GeoPackage of awkwardly named layers" "$short_line"$'\n# 2\n1.000000;2.000000\n3.000000;4.000000' "$work/odd.gpkg"
refused "unknown layer with a newline" "has no layer 'no\\\\nsuch'; its layers: '-odd \"layer\"\\\\nname'" \
  "$work/odd-layer.geojson" --source-layer $'no\nsuch'
refused "a name with a dash before --" "unknown option '-dash.geojson'" "-dash.geojson"

# A source that yields no line is refused: an empty one, one of lines on
# the frame only, one of points off the globe only, and one whose lines
# all lie outside the region.
source_of "$work/empty.geojson"
refused "empty source" "holds no lines" "$work/empty.geojson"
source_of "$work/frame.geojson" '{"type":"LineString","coordinates":[[180,10],[180,20],[-180,30]]}'
refused "lines on the frame only" "layer 'frame' yields no polyline" "$work/frame.geojson"
source_of "$work/off.geojson" '{"type":"LineString","coordinates":[[1e17,10],[Infinity,20]]}'
refused "points off the globe only" "layer 'off' yields no polyline" "$work/off.geojson"
refused "nothing in the region" "holds no lines in region 0/1/0/1" "$work/plain.geojson" --region 0/1/0/1

# --region reads what meets the region: on the globe (a line across the
# antimeridian meets 175..180, though its box, -170..170, does not) and a
# turn away (a 0..360 source meets -170..-140).
source_of "$work/spread.geojson" \
  '{"type":"LineString","coordinates":[[10,50],[11,51]]}' \
  '{"type":"LineString","coordinates":[[100,-30],[101,-31]]}' \
  '{"type":"LineString","coordinates":[[170,60],[-170,62]]}' \
  '{"type":"LineString","coordinates":[[200,10],[210,11]]}'
expect "region in Europe" $'# 1\n10.000000;50.000000\n11.000000;51.000000' "$work/spread.geojson" --region 0/20/40/55
expect "region east of 175" $'# 1\n170.000000;60.000000\n180.000000;61.000000\n# 2\n-180.000000;61.000000\n-170.000000;62.000000' \
  "$work/spread.geojson" --region 175/180/50/70
expect "region a turn west" $'# 1\n-160.000000;10.000000\n-150.000000;11.000000' "$work/spread.geojson" --region=-170/-140/0/20
refused "region not W/E/S/N" "--region must be W/E/S/N" "$work/spread.geojson" --region 0/20/40
refused "region with W > E" "need W < E" "$work/spread.geojson" --region 20/0/40/60
refused "region across 180 written with E west of W" \
  "to cross the antimeridian give E beyond 180: 165/200/-20/-10" "$work/spread.geojson" --region 165/-160/-20/-10

checks_end "ogr-lines on whole-world and hostile sources: all checks passed"
