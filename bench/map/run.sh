#!/usr/bin/env bash
# The map figures of the data that make-data makes by default, as a
# markdown table on standard output (progress on standard error):
#   bench/map/run.sh [--quick] [--data-root DIR] [--resolution R]
#
#   --quick          leave out the coast fidelity, which needs the
#                    full-resolution world (slow to make, but made once)
#   --data-root DIR  where the world data is made and kept (default
#                    build/bench-data): DIR/R for the resolution measured,
#                    DIR/f for the full resolution
#   --resolution R   measure resolution R instead of the default one
#
# Figures (bench/map/map_figures): frames drawn with a rebuild under way
# along the demo route; the slowest rebuild frame at the widest range, found
# by scanning every centre of a half-degree grid over the data, and again
# with the trace pipe's reader on the frame's own CPU; the steady
# frame at the busiest of those centres; coast fidelity per range against
# the full-resolution coast at the route's 40 points; load time and memory.
# scripts/bench can call it and append the table to its own.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

quick=0
data_root=$root/build/bench-data
resolution=
while [[ $# -gt 0 ]]; do
    case $1 in
        --quick) quick=1; shift ;;
        --data-root) data_root=$2; shift 2 ;;
        --resolution) resolution=$2; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
say() { printf 'map figures: %s\n' "$*" >&2; }

build=$root/build/linux-i386
cmake --preset linux-i386 >/dev/null
cmake --build --preset linux-i386 -j 8 --target map_figures linesetconv >&2
figures=$build/bench/map/map_figures

[[ -n $resolution ]] || resolution=$(scripts/make-data --print-default-resolution)
data=$data_root/$resolution
say "resolution $resolution into ${data#"$root"/}"
scripts/make-data --resolution "$resolution" --out "$data" --converter "$build/linesetconv" --if-needed >&2

results=$(mktemp)
trap 'rm -f "$results"' EXIT
say "load"
"$figures" load "$data" >>"$results"
say "demo route"
"$figures" route "$data" >>"$results"
say "scan for the slowest rebuild frame"
"$figures" scan "$data" >>"$results"
if [[ $quick == 0 ]]; then
    say "full-resolution world into ${data_root#"$root"/}/f (made once)"
    scripts/make-data --resolution f --out "$data_root/f" --converter "$build/linesetconv" --if-needed >&2
    say "coast fidelity against the full resolution"
    "$figures" fidelity "$data" "$data_root/f" >>"$results"
fi

awk -v resolution="$resolution" '
    { value[$1] = $2 }
    END {
        printf "Map data: resolution %s, coast %d polylines in %d chunk(s), rivers %d in %d.\n\n", resolution,
               value["coast_polylines"], value["coast_chunks"], value["river_polylines"], value["river_chunks"]
        print "| Figure | Value | Goal |"
        print "|---|---|---|"
        printf "| Partial frames along the demo route | %d of %d (%.1f %%) | 0 |\n", value["route_partial_frames"],
               value["route_frames"], 100 * value["route_partial_frames"] / value["route_frames"]
        printf "| Slowest rebuild frame, widest range (scan of %d centres, %d busiest timed) | %.2f ms at %s (%.1f %% of a 50 Hz frame) | <= 4 ms |\n",
               value["scan_centres"], value["scan_timed"], value["slowest_rebuild_frame_ms"], value["slowest_rebuild_at"],
               value["slowest_rebuild_share"]
        printf "| Slowest rebuild frame, widest range, same centres, the trace pipe read on the frame'"'"'s CPU | %.2f ms at %s | <= 4 ms |\n",
               value["slowest_rebuild_frame_ms_reader_on_writers_cpu"], value["slowest_rebuild_at_reader_on_writers_cpu"]
        printf "| Slowest rebuild frame at 075/038/019/009/005 NM, same centres | %s / %s / %s / %s / %s ms | no more than the widest |\n",
               value["slowest_rebuild_frame_ms_075"], value["slowest_rebuild_frame_ms_038"], value["slowest_rebuild_frame_ms_019"],
               value["slowest_rebuild_frame_ms_009"], value["slowest_rebuild_frame_ms_005"]
        printf "| Steady frame at the busiest centre | %.3f ms at %s (%.2f %% of a 50 Hz frame) | |\n",
               value["steady_frame_ms"], value["steady_at"], value["steady_frame_share"]
        if ("fidelity_150" in value) {
            printf "| Coast fidelity 150/075/038/019/009/005 NM | %s / %s / %s / %s / %s / %s %% | >= 95 %% each |\n",
                   value["fidelity_150"], value["fidelity_075"], value["fidelity_038"], value["fidelity_019"],
                   value["fidelity_009"], value["fidelity_005"]
        }
        printf "| Load time, memory | %.0f ms, %.1f MiB | |\n", value["load_ms"], value["load_memory_mib"]
    }
' "$results"
