# shellcheck shell=bash
# What every script of scripts/ shares, sourced at its top:
#   source "$(dirname "$0")/lib/common.sh"    (from scripts/)
#
#   program, repo_root   the running script's name, the repository
#   say / die            messages "program: ..." on standard error (die exits 1)
#   die_usage            the same for a bad option or argument (exits 2)
#   build_dir [PRESET]   the build tree of a preset (default linux-i386), or
#                        TOLVERN_BUILD_DIR when set
#   find_tool NAME [DIR...]  the first executable NAME in the DIRs given, the
#                        build tree, then PATH; empty when there is none
#   world_dir            the folder whose data/ the test flights fly over
#                        (wine-compare, memcheck, soak, alloc-sweep): the
#                        repository, or TOLVERN_WORLD_DIR when set
#   gshhg_dir RES        the folder that holds GSHHG's binned files of RES
#   run_gmt ARGS...      gmt in a temporary folder of its own, so the
#                        gmt.history it leaves never lands in the caller's
#                        folder (the repository, say)

program=${0##*/}
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '%s: %s\n' "$program" "$*" >&2; }
die() { printf '%s: error: %s\n' "$program" "$*" >&2; exit 1; }
# The message of a usage error names the option or argument at fault, so it
# goes without "error:".
die_usage() { printf '%s: %s\n' "$program" "$*" >&2; exit 2; }

# shellcheck disable=SC2120  # callers in other scripts pass the preset
build_dir() {
  if [[ -n ${TOLVERN_BUILD_DIR:-} && $# -eq 0 ]]; then
    printf '%s\n' "$TOLVERN_BUILD_DIR"
  else
    printf '%s\n' "$repo_root/build/${1:-linux-i386}"
  fi
}

world_dir() {
  printf '%s\n' "${TOLVERN_WORLD_DIR:-$repo_root}"
}

find_tool() {
  local name=$1 dir candidate
  shift
  for dir in "$@" "$(build_dir)"; do
    candidate=$dir/$name
    if [[ -n $dir && -f $candidate && -x $candidate ]]; then
      printf '%s\n' "$candidate"
      return 0
    fi
  done
  command -v "$name" 2>/dev/null || true
}

gshhg_dir() {
  local dir
  for dir in "$(run_gmt get DIR_GSHHG 2>/dev/null || true)" \
             "$(run_gmt --show-sharedir 2>/dev/null || true)/coast" \
             /usr/share/gmt-gshhg /usr/share/gmt/coast; do
    if [[ -n $dir && -r $dir/binned_GSHHS_$1.nc && -r $dir/binned_river_$1.nc ]]; then
      printf '%s\n' "$dir"
      return 0
    fi
  done
  return 1
}

run_gmt() {
  local folder status=0
  folder=$(mktemp -d "${TMPDIR:-/tmp}/gmt.XXXXXX") || return 1
  (cd "$folder" && gmt "$@") || status=$?
  rm -rf "$folder"
  return "$status"
}
