#!/usr/bin/env bash
# scripts/make-data's folders, files and names: the new files staged on the
# output folder's own file system (a symlink to another one, a mount point),
# no signal taken during the final moves, what killed and stopped runs
# leave, sources that never answer, the files a source is read from, and
# names taken as data. Every run is in a folder of the test's own, with a
# TMPDIR of its own. A part that needs what the machine lacks (a second file
# system, a mount namespace, GDAL, GMT) says so and is left out.
# Usage: make_data_files_test.sh <source dir> <linesetconv>
set -uo pipefail
export LC_ALL=C

source_dir=$(cd "$1" && pwd)
converter=$2
make_data=$source_dir/scripts/make-data
tool_dir=$(dirname "$converter")
for tool in "$converter" "$tool_dir/linesetcheck" "$tool_dir/linesetlayout"; do
  if [[ ! -x $tool ]]; then
    echo "FAIL $tool not built (build targets linesetconv, linesetcheck and linesetlayout first)"
    exit 1
  fi
done

# shellcheck source=../lib/shell_checks.sh
source "$(dirname "$0")/../lib/shell_checks.sh"
checks_begin make-data-files-test
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
real_mv=$(command -v mv)
have_ogr=0
if command -v ogr2ogr >/dev/null 2>&1 &&
  { python3 -c 'import osgeo' 2>/dev/null || /usr/bin/python3 -c 'import osgeo' 2>/dev/null; }; then
  have_ogr=1
else
  echo "gdal-bin or GDAL's Python bindings not installed: the cases of --lines-from left out"
fi

region=(--no-gshhg --region -6/-2/49.5/51.5)
printf '# lake\n-4.1;50.7\n-4.2;50.8\n-4.3;50.7\n' >"$work/lake.in"
printf '# pond\n-3.1;50.3\n-3.2;50.4\n-3.1;50.3\n' >"$work/pond.in"
lake_point='^-4.200000 50.800000$'

# run <out dir> <make-data options...>: succeeds when make-data does;
# output in $work/stdout and $work/stderr. A run that hangs fails.
run() {
  local out=$1
  shift
  timeout 120 "$make_data" --converter "$converter" --out "$out" "$@" >"$work/stdout" 2>"$work/stderr"
}

# litter: what make-data runs left in the test's TMPDIR and beside or in
# the folders given.
litter() {
  local folder
  {
    find "$TMPDIR" -mindepth 1 -maxdepth 1 -printf '%P\n'
    for folder in "$@"; do
      find "$folder" "$(dirname "$folder")" -mindepth 1 -maxdepth 1 -name '.*make-data.*' -print 2>/dev/null
    done
  } | LC_ALL=C sort -u
}

# gated_tools <dir> <input name> <gate>: a converter in <dir> that, for an
# input of that name, touches <gate>.waiting and waits (at most a minute)
# until <gate> exists, with the checker and the layout program beside it.
gated_tools() {
  mkdir -p "$1"
  printf '#!/usr/bin/env bash\nif [[ ${@: -1} == %q ]]; then\n    : >%q\n    for ((k = 0; k < 1200; k++)); do [[ -e %q ]] && break; sleep 0.05; done\nfi\nexec %q "$@"\n' \
    "$2" "$3.waiting" "$3" "$converter" >"$1/linesetconv"
  chmod +x "$1/linesetconv"
  ln -sf "$tool_dir/linesetcheck" "$1/linesetcheck"
  ln -sf "$tool_dir/linesetlayout" "$1/linesetlayout"
}

# wait_for <file>: waits until it exists, at most a minute.
wait_for() {
  local k
  for ((k = 0; k < 1200; k++)); do
    [[ -e $1 ]] && return 0
    sleep 0.05
  done
  return 1
}

# A mv on PATH before the real one: for each move of a file into the folder
# MOVE_INTO (not into the hidden stage folders there), it writes the file's
# device and inode to MOVE_LOG and, when MOVE_SIGNAL is set, sends that
# signal to make-data, then moves.
mkdir -p "$work/mv-bin"
cat >"$work/mv-bin/mv" <<EOF
#!/usr/bin/env bash
target=\${@: -1}
if [[ -n \${MOVE_INTO:-} && \$target == "\$MOVE_INTO"/* && \$target != "\$MOVE_INTO"/.* ]]; then
    stat -c '%d %i' -- "\${@: -2:1}" >>"\$MOVE_LOG"
    if [[ -n \${MOVE_SIGNAL:-} ]]; then
        kill -s "\$MOVE_SIGNAL" "\$PPID"
        sleep 0.2
    fi
fi
exec $(printf %q "$real_mv") "\$@"
EOF
chmod +x "$work/mv-bin/mv"

# ---- names, taken as data --------------------------------------------------

# Each: a name without an extension, names that start with "-", an output
# folder whose name ends in a newline (beside a folder of the name without
# it) and one named "-". The lake's point must be in the coast written.
mkdir -p "$work/names/trail"
cd "$work/names" || exit 1
cp "$work/lake.in" ./-lake.txt
# names_case <case> <out dir> <options...>: the run succeeds and writes the
# lake into <out dir>.
names_case() {
  local what=$1 out=$2
  shift 2
  if ! run "$out" "${region[@]}" "$@"; then
    fail "$what: made" "$(cat "$work/stderr")"
  elif ! grep -q -e "$lake_point" -- "$out/world_coast.dat"; then
    fail "$what: the lake is in $out/world_coast.dat" "$(cat "$work/stderr")"
  fi
}
names_case "--add of a name that starts with -" added --add -lake.txt
names_case "--out of a name that ends in a newline" $'trail\n' --add -lake.txt
[[ -z $(ls -A trail) ]] || fail "--out of a name that ends in a newline: nothing in the folder without it" "$(ls -A trail)"
names_case "--out -" - --add -lake.txt
if [[ $have_ogr == 1 ]]; then
  printf '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[-4.1,50.7],[-4.2,50.8]]}}]}\n' \
    >lakefile
  cp lakefile ./-lake.geojson
  names_case "--lines-from a name without an extension" from-lakefile --lines-from lakefile --into coast
  names_case "--lines-from a name that starts with -" from-dash --lines-from -lake.geojson --into coast
fi
# No message names the copy make-data reads instead of the source, whatever
# the source's name or OGR says: a torn GeoJSON named with a newline, a
# folder that holds a broken Shapefile.
if [[ $have_ogr == 1 ]]; then
  echo '{"type":"FeatureCollection","features":[' >$'torn\nlake.geojson'
  mkdir -p shapes
  echo "not a shape" >shapes/a.shp
  for source in $'torn\nlake.geojson' shapes; do
    run unread "${region[@]}" --lines-from "$source" --into coast && fail "--lines-from ${source@Q}: refused"
    grep -q "make-data: error: --lines-from $source: its lines could not be read" "$work/stderr" ||
      fail "--lines-from ${source@Q}: make-data's message" "$(cat "$work/stderr")"
    grep -q -F "$TMPDIR" "$work/stderr" &&
      fail "--lines-from ${source@Q}: no message names the copy read" "$(cat "$work/stderr")"
  done
fi
# A new file that fails its check is named as such, not by its path in the
# work folder (a checker that refuses every file, beside the converter).
mkdir -p "$work/refusing"
ln -sf "$converter" "$work/refusing/linesetconv"
ln -sf "$tool_dir/linesetlayout" "$work/refusing/linesetlayout"
printf '#!/usr/bin/env bash\necho "linesetcheck: ${@: -1}: polyline 1 is bad" >&2\nexit 1\n' >"$work/refusing/linesetcheck"
chmod +x "$work/refusing/linesetcheck"
timeout 120 "$make_data" --converter "$work/refusing/linesetconv" --out refused "${region[@]}" --add -lake.txt \
  >/dev/null 2>"$work/stderr" && fail "a new file refused by the checker: the run fails"
grep -q "linesetcheck: the new rivers file: polyline 1 is bad" "$work/stderr" ||
  fail "a new file refused by the checker: named as the new file" "$(cat "$work/stderr")"
grep -q -F "$TMPDIR" "$work/stderr" && fail "a new file refused by the checker: no message names its path in the work folder"
# Refused with make-data's own message.
: >./-file
run ./-file "${region[@]}" --add -lake.txt && fail "--out of a file: refused"
grep -q "make-data: error: cannot create output folder '\./-file'" "$work/stderr" ||
  fail "--out of a file: make-data's message" "$(cat "$work/stderr")"
run refused "${region[@]}" --add -no-such.txt && fail "--add of a missing file: refused"
grep -q "make-data: error: --add: cannot read '-no-such.txt'" "$work/stderr" ||
  fail "--add of a missing file: make-data's message" "$(cat "$work/stderr")"
cd "$work" || exit 1

# ---- the files a source is read from ---------------------------------------

# only_source_read <case> <out dir> <other file> <options...>: after a run,
# a change to <other file> beside the source is no change of the source:
# --if-needed keeps the data.
only_source_read() {
  local what=$1 out=$2 other=$3 before
  shift 3
  run "$out" "${region[@]}" "$@" || { fail "$what: made" "$(cat "$work/stderr")"; return; }
  head -c 4096 /dev/urandom >>"$other"
  before=$(stat -c %Y.%y "$out/world_coast.dat")
  sleep 1
  run "$out" "${region[@]}" --if-needed "$@" || { fail "$what: made again" "$(cat "$work/stderr")"; return; }
  [[ $(stat -c %Y.%y "$out/world_coast.dat") == "$before" ]] ||
    fail "$what: a change to $(basename "$other") is no change of the source"
}
if [[ $have_ogr == 1 ]]; then
  mkdir -p "$work/own"
  cp "$work/names/lakefile" "$work/own/lake.geojson"
  head -c 100000 /dev/urandom >"$work/own/lake.backup.tar"
  only_source_read "a GeoJSON source" "$work/own-geojson" "$work/own/lake.backup.tar" \
    --lines-from "$work/own/lake.geojson" --into coast
  grep -q -F "lines-from=coast $(cksum <"$work/own/lake.geojson" | cut -d ' ' -f 1,2) $work/own/lake.geojson" \
    "$work/own-geojson/make-data.txt" ||
    fail "a GeoJSON source: the record holds the checksum of its file alone" "$(cat "$work/own-geojson/make-data.txt")"
  # A Shapefile in UTM metres (zone 30, central meridian 3 degrees west):
  # its .prj must be read with it, or its lines are not degrees.
  cat >"$work/own/utm.geojson" <<'JSON'
{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::32630"}},
 "features":[{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[500000,5540000],[510000,5550000]]}}]}
JSON
  ogr2ogr -f "ESRI Shapefile" "$work/own/border.shp" "$work/own/utm.geojson" 2>"$work/convert.err" ||
    fail "ogr2ogr makes a Shapefile" "$(cat "$work/convert.err")"
  printf 'notes on the border\n' >"$work/own/border.notes.txt"
  only_source_read "a Shapefile" "$work/own-shapefile" "$work/own/border.notes.txt" \
    --lines-from "$work/own/border.shp" --into coast
  grep -q '^-3.000000 50.0' "$work/own-shapefile/world_coast.dat" ||
    fail "a Shapefile: read with its .prj" "$(cat "$work/stderr")"
  before=$(stat -c %Y.%y "$work/own-shapefile/world_coast.dat")
  printf '\n' >>"$work/own/border.prj"
  sleep 1
  run "$work/own-shapefile" "${region[@]}" --if-needed --lines-from "$work/own/border.shp" --into coast ||
    fail "a Shapefile whose .prj changed: made" "$(cat "$work/stderr")"
  [[ $(stat -c %Y.%y "$work/own-shapefile/world_coast.dat") != "$before" ]] ||
    fail "a Shapefile whose .prj changed: remade"
fi

# ---- staged on the output folder's own file system -------------------------

# moved_in_whole <case> <out dir as make-data names it> <make-data options...>:
# every file moved into the folder is renamed there, not copied: the file
# in it is the one that was moved (device and inode).
moved_in_whole() {
  local what=$1 out=$2 file
  shift 2
  : >"$work/moves"
  MOVE_INTO=$out MOVE_LOG=$work/moves PATH="$work/mv-bin:$PATH" run "$out" "${region[@]}" "$@" ||
    { fail "$what: made" "$(cat "$work/stderr")"; return; }
  for file in rivers.dat world_coast.dat make-data.txt; do
    stat -c '%d %i' -- "$out/$file"
  done >"$work/moved"
  [[ $(cat "$work/moves") == "$(cat "$work/moved")" ]] ||
    fail "$what: the files are renamed into the folder, not copied" \
      "$(printf 'moved:\n%s\nin the folder:\n%s' "$(cat "$work/moves")" "$(cat "$work/moved")")"
}
shm_dir=$(mktemp -d /dev/shm/make-data-files-test.XXXXXX 2>/dev/null) || shm_dir=
if [[ -n $shm_dir ]]; then
  trap 'rm -rf "$work" "$shm_dir"' EXIT
fi
if [[ -n $shm_dir && $(stat -c %d "$shm_dir") != "$(stat -c %d "$work")" ]]; then
  mkdir "$shm_dir/data"
  ln -s "$shm_dir/data" "$work/shm-link"
  run "$work/shm-link" "${region[@]}" --add "$work/lake.in" || fail "make-data through a symlink" "$(cat "$work/stderr")"
  moved_in_whole "output folder a symlink to another file system" "$work/shm-link" \
    --add "$work/lake.in" --add "$work/pond.in" --into rivers
  [[ -z $(litter "$work/shm-link" "$shm_dir/data") ]] ||
    fail "output folder a symlink to another file system: nothing left beside it" "$(litter "$work/shm-link" "$shm_dir/data")"
else
  echo "/dev/shm is not another file system here: the output folder as a symlink to one left out"
fi
# A mount point, in a mount namespace of the test's own.
mkdir -p "$work/mount/data"
if unshare -r -m true 2>/dev/null; then
  : >"$work/moves"
  # shellcheck disable=SC2016  # expanded by the shell in the namespace
  unshare -r -m bash -c 'mount -t tmpfs tmpfs "$1" || exit 3
                           MOVE_INTO=$1 MOVE_LOG=$2 PATH=$3 "${@:4}" || exit 1
                           for file in rivers.dat world_coast.dat make-data.txt; do
                               stat -c "%d %i" -- "$1/$file"
                           done >"$2.in-folder"' \
    _ "$work/mount/data" "$work/moves" "$work/mv-bin:$PATH" \
    timeout 120 "$make_data" --converter "$converter" --out "$work/mount/data" "${region[@]}" \
    --add "$work/lake.in" >/dev/null 2>"$work/stderr"
  status=$?
  if [[ $status == 3 ]]; then
    echo "no tmpfs can be mounted here: the output folder as a mount point left out"
  elif [[ $status != 0 ]]; then
    fail "make-data into a mount point" "$(cat "$work/stderr")"
  elif [[ $(cat "$work/moves") != "$(cat "$work/moves.in-folder")" ]]; then
    fail "output folder a mount point: the files are renamed into it, not copied" \
      "$(cat "$work/moves" "$work/moves.in-folder")"
  fi
  [[ -z $(find "$work/mount" -mindepth 1 -maxdepth 1 -name '.*') ]] ||
    fail "output folder a mount point: nothing left beside it" "$(ls -A "$work/mount")"
else
  echo "no mount namespace can be made here: the output folder as a mount point left out"
fi

# ---- no signal taken during the final moves --------------------------------

# The folder holds the data of one run (the lake), then a run of other data
# (the pond too) gets a signal as it moves its first file in: it finishes,
# and the folder holds all of the new data.
run "$work/old" "${region[@]}" --add "$work/lake.in" || fail "make-data, the old data" "$(cat "$work/stderr")"
run "$work/new" "${region[@]}" --add "$work/lake.in" --add "$work/pond.in" --into rivers ||
  fail "make-data, the new data" "$(cat "$work/stderr")"
for signal in HUP INT TERM QUIT USR1 PIPE ALRM RTMIN+1; do
  rm -rf "$work/moving"
  cp -a "$work/old" "$work/moving"
  : >"$work/moves"
  MOVE_INTO=$work/moving MOVE_LOG=$work/moves MOVE_SIGNAL=$signal PATH="$work/mv-bin:$PATH" \
    run "$work/moving" "${region[@]}" --add "$work/lake.in" --add "$work/pond.in" --into rivers
  status=$?
  [[ -s $work/moves ]] || fail "SIG$signal during the final moves: the test's mv saw them"
  [[ $status == 0 ]] || fail "SIG$signal during the final moves: the run finishes (exit $status)" "$(tail -n 3 "$work/stderr")"
  for file in rivers.dat world_coast.dat make-data.txt; do
    cmp -s "$work/moving/$file" "$work/new/$file" ||
      fail "SIG$signal during the final moves: $file is the new one"
  done
done

# ---- what killed and stopped runs leave -------------------------------------

# A run killed (SIGKILL, its whole process group) while it converts the
# coast leaves its stage and work folders; the next run into that folder
# removes them, but never those of a run that is alive.
gated_tools "$work/gated" coast.in "$work/killed-gate"
setsid "$make_data" --converter "$work/gated/linesetconv" --out "$work/killed" "${region[@]}" \
  --add "$work/lake.in" >/dev/null 2>"$work/killed.err" &
killed=$!
wait_for "$work/killed-gate.waiting" || fail "the killed run reaches the coast" "$(cat "$work/killed.err")"
kill -KILL -- "-$killed"
wait "$killed" 2>/dev/null
[[ -n $(litter "$work/killed") ]] || fail "a killed run leaves folders (else the next check cannot fail)"
gated_tools "$work/gated-live" coast.in "$work/live-gate"
setsid "$make_data" --converter "$work/gated-live/linesetconv" --out "$work/live" "${region[@]}" \
  --add "$work/lake.in" >/dev/null 2>"$work/live.err" &
live=$!
killed_litter=$(litter "$work/killed" "$work/live")
wait_for "$work/live-gate.waiting" || fail "the live run reaches the coast" "$(cat "$work/live.err")"
live_litter=$(comm -13 <(printf '%s\n' "$killed_litter") <(litter "$work/killed" "$work/live"))
[[ -n $live_litter ]] || fail "the live run has folders (else the next check cannot fail)"
run "$work/killed" "${region[@]}" --add "$work/lake.in" || fail "the run after a killed one" "$(cat "$work/stderr")"
[[ $(litter "$work/killed" "$work/live") == "$live_litter" ]] ||
  fail "the run after a killed one removes its folders, and only those" \
    "$(printf 'the live run'"'"'s:\n%s\nleft:\n%s' "$live_litter" "$(litter "$work/killed" "$work/live")")"
: >"$work/live-gate"
wait "$live" || fail "the live run finishes after another removed what a killed run left" "$(cat "$work/live.err")"
grep -q "$lake_point" "$work/live/world_coast.dat" || fail "the live run writes its data"
[[ -z $(litter "$work/killed" "$work/live") ]] || fail "no folder left after the runs" "$(litter "$work/killed" "$work/live")"
# A run that finds the data current (--if-needed) removes them too.
rm -f "$work/killed-gate.waiting"
setsid "$make_data" --converter "$work/gated/linesetconv" --out "$work/killed" "${region[@]}" \
    --add "$work/lake.in" --add "$work/pond.in" >/dev/null 2>"$work/killed.err" &
killed=$!
wait_for "$work/killed-gate.waiting" || fail "the second killed run reaches the coast" "$(cat "$work/killed.err")"
kill -KILL -- "-$killed"
wait "$killed" 2>/dev/null
[[ -n $(litter "$work/killed") ]] || fail "the second killed run leaves folders (else the next check cannot fail)"
run "$work/killed" "${region[@]}" --add "$work/lake.in" --if-needed || fail "--if-needed after a killed run" "$(cat "$work/stderr")"
grep -q 'nothing to do' "$work/stderr" || fail "--if-needed after a killed run: the data is current" "$(cat "$work/stderr")"
[[ -z $(litter "$work/killed") ]] || fail "--if-needed after a killed run removes its folders" "$(litter "$work/killed")"

# Runs stopped by INT, TERM or HUP while GMT draws the coast leave nothing in
# TMPDIR, not even GMT's folder. Job control gives each run its process
# group, and INT and QUIT as they were (a shell ignores them in what it
# starts in the background otherwise).
# shellcheck source=../../scripts/lib/common.sh
source "$source_dir/scripts/lib/common.sh"
if command -v gmt >/dev/null 2>&1 && gshhg_dir l >/dev/null; then
  mkdir -p "$work/gmt-bin"
  printf '#!/usr/bin/env bash\nif [[ $1 == coast ]]; then : >%q; sleep 60; fi\nexec %q "$@"\n' \
    "$work/gmt-drawing" "$(command -v gmt)" >"$work/gmt-bin/gmt"
  chmod +x "$work/gmt-bin/gmt"
  set -m
  for signal in INT TERM HUP; do
    rm -f "$work/gmt-drawing"
    PATH="$work/gmt-bin:$PATH" "$make_data" --converter "$converter" --out "$work/gmt-out" --resolution l \
      --region -6/-2/49.5/51.5 >/dev/null 2>"$work/gmt-run.err" &
    stopped=$!
    wait_for "$work/gmt-drawing" || fail "SIG$signal while GMT draws: the run reaches GMT" "$(cat "$work/gmt-run.err")"
    kill -s "$signal" -- "-$stopped"
    wait "$stopped" && fail "SIG$signal while GMT draws: the run fails"
    [[ -z $(litter "$work/gmt-out") ]] ||
      fail "SIG$signal while GMT draws: nothing left in TMPDIR" "$(litter "$work/gmt-out")"
  done
  set +m
else
  echo "GMT or its low-resolution GSHHG files not installed: the runs stopped while GMT draws left out"
fi

# ---- sources that never answer ------------------------------------------------

# never_answers <case> <source>: the run fails after --source-timeout with
# make-data's message, keeps the folder's data, leaves nothing and releases
# the folder's lock.
never_answers() {
  local what=$1 source=$2 started=$SECONDS status=0
  run "$work/old" --no-gshhg --region -6/-2/49.5/51.5 --lines-from "$source" --into coast --source-timeout 2 ||
    status=$?
  if [[ $status == 0 || $status == 124 ]]; then
    fail "$what: the run fails after its time limit (exit $status)" "$(cat "$work/stderr")"
  fi
  grep -q -F "make-data: error: --lines-from $source: not read within 2 s (--source-timeout)" "$work/stderr" ||
    fail "$what: make-data's message" "$(cat "$work/stderr")"
  [[ $((SECONDS - started)) -lt 60 ]] || fail "$what: the run ends soon after its limit"
  flock -n "$work/old" true || fail "$what: the folder's lock released"
  [[ $(cd "$work/old" && cksum -- *) == "$old_state" ]] || fail "$what: the folder keeps its data"
  [[ -z $(litter "$work/old") ]] || fail "$what: nothing left" "$(litter "$work/old")"
}
old_state=$(cd "$work/old" && cksum -- *)
if [[ $have_ogr == 1 ]]; then
  mkfifo "$work/silent.geojson"
  never_answers "a FIFO without a writer" "$work/silent.geojson"
  # A server that accepts connections and never replies.
  python3 -c '
import socket, sys, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)
held = []
deadline = time.time() + 120
while time.time() < deadline:
    server.settimeout(max(0.1, deadline - time.time()))
    try:
        held.append(server.accept()[0])
    except OSError:
        pass
' >"$work/port" &
  server=$!
  wait_for_port() { local k; for ((k = 0; k < 200; k++)); do [[ -s $work/port ]] && return; sleep 0.05; done; }
  wait_for_port
  if [[ -s $work/port ]]; then
    never_answers "a URL whose server never replies" "/vsicurl/http://127.0.0.1:$(cat "$work/port")/lake.geojson"
  else
    fail "the test's silent server starts"
  fi
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
fi
run "$work/refused" "${region[@]}" --source-timeout 0 && fail "--source-timeout 0: refused"
grep -q -- "--source-timeout must be a whole number of seconds above 0" "$work/stderr" ||
  fail "--source-timeout 0: the message" "$(cat "$work/stderr")"

checks_end "make-data's folders, files and names: all checks passed"
