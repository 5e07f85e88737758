# shellcheck shell=bash
# The harness of the project's shell tests, sourced by each of them:
#   checks_begin NAME     makes $work, a temporary folder removed on exit,
#                         and ends on exit every job still in the background
#   fail WHAT [DETAIL]    reports one failed check (DETAIL indented below it)
#   checks_end MESSAGE    exits 1 after any failure, else prints MESSAGE
#   skip_without_gdal     exits 77 (a skip) unless ogr2ogr and GDAL's Python
#                         bindings, which scripts/lib/ogr-lines reads with,
#                         are installed
# Exit code 77 is left to the tests themselves, for a skip.

# A test that stops early (a failed check under set -e, a signal) leaves
# no program it started in the background running on: each job is ended
# with its process group where it has one of its own (setsid).
end_background_jobs() {
  local job
  for job in $(jobs -p); do
    kill -TERM -- "-$job" 2>/dev/null || kill -TERM "$job" 2>/dev/null || true
  done
}

checks_begin() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  trap 'end_background_jobs; rm -rf "$work"' EXIT
  failures=0
}

fail() {
  printf 'FAIL %s\n' "$1"
  [[ $# -gt 1 ]] && printf '%s\n' "$2" | sed 's/^/    /'
  failures=$((failures + 1))
}

checks_end() {
  if [[ $failures -gt 0 ]]; then
    printf '%d check(s) failed\n' "$failures"
    exit 1
  fi
  echo "$1"
}

skip_without_gdal() {
  if ! command -v ogr2ogr >/dev/null 2>&1; then
    echo "ogr2ogr (gdal-bin) not installed: skipped"
    exit 77
  fi
  if ! python3 -c 'import osgeo' 2>/dev/null && ! /usr/bin/python3 -c 'import osgeo' 2>/dev/null; then
    echo "GDAL's Python bindings (python3-gdal) not installed: skipped"
    exit 77
  fi
}
