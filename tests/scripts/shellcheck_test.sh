#!/usr/bin/env bash
# Runs the shellcheck linter at warning level over every shell script of
# the repository: the files named *.sh and those whose first line runs bash
# or sh. Sourced files are followed (-x), relative to the script that
# sources them.
# Exit code 77 (skipped) where shellcheck is not installed.
# Usage: shellcheck_test.sh <source dir>
set -uo pipefail
source_dir=$1
if ! command -v shellcheck >/dev/null 2>&1; then
  echo "shellcheck not installed (scripts/setup installs it): skipped"
  exit 77
fi
cd "$source_dir" || exit 1

scripts=()
while IFS= read -r -d '' file; do
  case $file in
    build/* | out/* | dist/* | .git/*) continue ;;
  esac
  if [[ $file == *.sh ]] || head -n 1 "$file" 2>/dev/null | grep -q -E '^#!.*[/ ](ba)?sh( |$)'; then
    scripts+=("$file")
  fi
done < <(find . -type f ! -name '*.md' ! -name '*.txt' -printf '%P\0' | LC_ALL=C sort -z)
if [[ ${#scripts[@]} -lt 20 ]]; then
  echo "FAIL only ${#scripts[@]} shell scripts found in $source_dir: ${scripts[*]}"
  exit 1
fi
if ! shellcheck -x -P SCRIPTDIR -S warning "${scripts[@]}"; then
  echo "FAIL shellcheck has findings at warning level (above)"
  exit 1
fi
echo "shellcheck: ${#scripts[@]} scripts, no findings at warning level"
