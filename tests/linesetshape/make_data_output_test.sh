#!/usr/bin/env bash
# make-data on two small regions against the files saved for them
# (tests/linesetshape/data/expected): the Bering Strait, whose coast crosses
# the antimeridian and is copied beyond it, and the English Channel with
# every river class, national borders and an added line that is cut. The
# same options must give the same bytes.
# Usage: make_data_output_test.sh <source dir> <linesetconv>
set -uo pipefail
export LC_ALL=C

source_dir=$1
converter=$2
expected=$source_dir/tests/linesetshape/data/expected
# shellcheck source=../lib/shell_checks.sh
source "$source_dir/tests/lib/shell_checks.sh"
# shellcheck source=../../scripts/lib/common.sh
source "$source_dir/scripts/lib/common.sh"

if ! command -v gmt >/dev/null 2>&1 || ! gshhg_dir l >/dev/null; then
  echo "SKIP: GMT or its low-resolution shorelines (gmt-gshhg-low) are missing"
  exit 77
fi
checks_begin make-data-output

# run_case <name> <make-data options...>
run_case() {
  local name=$1 file
  shift
  if ! "$source_dir/scripts/make-data" --resolution l --converter "$converter" --out "$work/$name" "$@" \
      >"$work/$name.out" 2>"$work/$name.err"; then
    fail "make-data $name ran" "$(tail -n 20 "$work/$name.err")"
    return
  fi
  for file in world_coast.dat rivers.dat; do
    cmp -s "$expected/$name/$file" "$work/$name/$file" ||
      fail "make-data $name: $file is the saved one byte for byte" "$(cmp "$expected/$name/$file" "$work/$name/$file" 2>&1)"
  done
}

run_case bering --region 165/195/55/70
run_case channel --region -8/2/49/56 --rivers-level a --borders 1 \
  --add "$source_dir/tests/linesetshape/data/added-lines.txt"
grep -q 'polylines within 4 degrees of the antimeridian written again' "$work/bering.err" ||
  fail "make-data says how many lines it copied beyond the antimeridian" "$(cat "$work/bering.err")"

checks_end "make-data makes the files saved for both regions"
