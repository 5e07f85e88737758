# shellcheck shell=bash
# What scripts/demo writes into its output folder, and the only files it
# removes there: frames/frame-*.png and the files below (workdir/data is
# the link to a --data folder not named data). Sourced by the demo and its
# test.
demo_own_files=(flight.gif contact-sheet.png calls.log trace.txt)

# demo_is_own_output PATH: PATH, relative to the output folder, is one of
# the demo's outputs (or the frames folder itself).
demo_is_own_output() {
  local name
  case "$1" in frames | frames/frame-*.png | workdir | workdir/data) return 0 ;; esac
  for name in "${demo_own_files[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

# demo_other_files DIR: prints, one a line, what DIR holds besides the
# demo's outputs.
demo_other_files() {
  local path
  while IFS= read -r -d '' path; do
    path=${path#"$1"/}
    demo_is_own_output "$path" || printf '%s\n' "$path"
  done < <(find "$1" -mindepth 1 -print0)
}

# demo_remove_outputs DIR: removes the demo's outputs from DIR and nothing
# else; the frames folder goes only when nothing else is left in it.
demo_remove_outputs() {
  local name
  [ -d "$1" ] || return 0
  if [ -d "$1/frames" ]; then
    find "$1/frames" -maxdepth 1 -type f -name 'frame-*.png' -delete
    rmdir "$1/frames" 2>/dev/null || true
  fi
  for name in "${demo_own_files[@]}"; do rm -f "${1:?}/$name"; done
  if [ -L "$1/workdir/data" ]; then
    rm -f "$1/workdir/data"
    rmdir "$1/workdir" 2>/dev/null || true
  fi
}
