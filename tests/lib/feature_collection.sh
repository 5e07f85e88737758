# shellcheck shell=bash
# GeoJSON sources for the shell tests of GIS input, sourced by them:
#   feature_collection FILE PROPERTIES [GEOMETRY]...
# writes FILE, a feature collection in WGS 84 with one feature per GEOMETRY
# (JSON text, as is), each with the PROPERTIES object (JSON text, as is).

feature_collection() {
  local file=$1 properties=$2 first=1 geometry
  shift 2
  {
    printf '{"type":"FeatureCollection","features":['
    for geometry in "$@"; do
      [[ $first == 1 ]] || printf ','
      first=0
      printf '{"type":"Feature","properties":%s,"geometry":%s}' "$properties" "$geometry"
    done
    printf ']}\n'
  } >"$file"
}
