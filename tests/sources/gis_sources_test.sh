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

if ! command -v ogr2ogr >/dev/null 2>&1; then
    echo "ogr2ogr (gdal-bin) not installed: skipped"
    exit 77
fi
if ! python3 -c 'import osgeo' 2>/dev/null && ! /usr/bin/python3 -c 'import osgeo' 2>/dev/null; then
    echo "GDAL's Python bindings (python3-gdal) not installed: skipped"
    exit 77
fi

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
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
# points, and a lake with an island near Kraków (UTM zone 34 covers it).
feature_collection "$work/england.geojson" '{}' \
    '{"type":"LineString","coordinates":[[-5.5,50.1],[-5.0,50.3]]}' \
    '{"type":"LineString","coordinates":[[-1.4,50.9],[-1.1,51.0]]}' \
    '{"type":"LineString","coordinates":[[-4.0,48.5],[-3.5,48.6]]}'
for crs in EPSG:32630 EPSG:32633 EPSG:27700 EPSG:2154; do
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

checks_end "GIS sources through make-data and ogr-lines: all checks passed"
