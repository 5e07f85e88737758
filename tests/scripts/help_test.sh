#!/usr/bin/env bash
# Every user-facing script answers --help with its usage at once, and never
# starts its job. Usage: help_test.sh <source dir>
set -uo pipefail
source_dir=$1

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin help-test

for script in demo test package make-data bench fuzz memcheck; do
  path=$source_dir/scripts/$script
  [[ -x $path ]] || { fail "scripts/$script is missing or not executable"; continue; }
  # Ten seconds is far below any of the jobs, which all start with setup
  # and a build.
  timeout 10 "$path" --help >"$work/stdout" 2>"$work/stderr"
  code=$?
  [[ $code == 0 ]] || fail "scripts/$script --help: exit $code" "$(head -5 "$work/stderr")"
  grep -qiE "usage|scripts/$script" "$work/stdout" || fail "scripts/$script --help prints no usage" "$(head -5 "$work/stdout")"
  grep -q "^==== \|setup: " "$work/stdout" "$work/stderr" && fail "scripts/$script --help started the job"
  grep -q "set -euo" "$work/stdout" && fail "scripts/$script --help prints the script's code"
done

checks_end "scripts: --help prints usage and starts nothing"
