#!/usr/bin/env bash
# Whole-process figures of the tools, beside Debian's routino where it is
# installed (`routino-router`, `planetsplitter`), the two run in turn round
# by round so that a drift of the machine's speed hits both alike:
#   start    each tool's shared libraries (ldd) and the CPU of `--help`
#   routes   ten routes across the demo card, one process each: the round's
#            wall and CPU seconds, routetool against routino-router, and the
#            ratio of the two round by round
#   convert  the extract and its 4 x 4 and 8 x 8 tilings (osmtile): peak
#            memory and wall seconds, osm2map against planetsplitter, and
#            the ratio of the two round by round beside its goal
# Every figure is printed as median (min to max) over the rounds. Each
# process is timed by bench/harness/spawntime: wall time by the monotonic
# clock, CPU time from the child's resource usage, both to the microsecond
# (a millisecond start is measured, not rounded to 0).
# usage: bench/whole-processes.sh BUILD_DIR [ROUNDS] [start|routes|convert ...]
# Build BUILD_DIR as Release with KORVEL_BENCH=ON (for spawntime), the tools
# and demo_card_map first.
set -euo pipefail

build=${1:?usage: bench/whole-processes.sh BUILD_DIR [ROUNDS] [start|routes|convert ...]}
rounds=${2:-5}
parts=("${@:3}")
[ ${#parts[@]} -gt 0 ] || parts=(start routes convert)

source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
map=$build/demo-card/Korvel/maps/LIE_OSM.map
extract=$source_dir/data/osm/liechtenstein-2013-08-03.osm.pbf
work=$(mktemp -d /tmp/korvel-whole-processes.XXXXXX)
trap 'rm -rf "$work"' EXIT

have_peer() { command -v routino-router > /dev/null && command -v planetsplitter > /dev/null; }

# Runs a command with no input or output and appends "wall cpu peak_kib"
# (seconds, seconds, KiB) to $1.
timed() {
  local into=$1
  shift
  "$bin/spawntime" "$into" "$@" || {
    echo "failed: $*" >&2
    exit 1
  }
}

# Prints the median and the spread of column $2 of file $1, times $3.
spread() {
  sort -g -k"$2","$2" "$1" | awk -v c="$2" -v f="${3:-1}" '{ v[NR] = $c * f }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.4g (%.4g to %.4g)", m, v[1], v[NR] }'
}

start() {
  echo "== start: shared libraries, CPU ms of --help"
  for tool in routetool searchtool maprender osm2map; do
    : > "$work/help"
    for _ in $(seq "$rounds"); do timed "$work/help" "$bin/$tool" --help; done
    printf '%-12s %3d libraries  cpu %s ms\n' "$tool" "$(ldd "$bin/$tool" | wc -l)" "$(spread "$work/help" 2 1000)"
  done
  if have_peer; then
    : > "$work/help"
    for _ in $(seq "$rounds"); do timed "$work/help" routino-router --help; done
    printf '%-12s %3d libraries  cpu %s ms\n' router "$(ldd "$(command -v routino-router)" | wc -l)" \
      "$(spread "$work/help" 2 1000)"
  fi
}

# Ten trips across the card: north to south, valley to mountain and back.
trips=(
  "47.2406,9.5276 47.0662,9.5006" "47.0662,9.5006 47.2406,9.5276" "47.2310,9.5470 47.1180,9.5430"
  "47.1020,9.6090 47.2120,9.5060" "47.2190,9.5440 47.1070,9.5280" "47.1410,9.5209 47.2406,9.5276"
  "47.1850,9.5440 47.0662,9.5006" "47.2200,9.5090 47.1020,9.6090" "47.1980,9.5430 47.1410,9.5209"
  "47.2110,9.5220 47.1070,9.5280"
)

# One round of the ten trips by routetool ($1 = ours) or routino-router:
# appends the round's summed wall and CPU seconds to $2.
route_round() {
  : > "$work/trip"
  for trip in "${trips[@]}"; do
    local from=${trip% *} to=${trip#* }
    if [ "$1" = ours ]; then
      timed "$work/trip" "$bin/routetool" "$map" --from "$from" --to "$to"
    else
      timed "$work/trip" routino-router --dir="$work/peer" --profile=motorcar --quickest --quiet \
        --output-none --lat1="${from%,*}" --lon1="${from#*,}" --lat2="${to%,*}" --lon2="${to#*,}"
    fi
  done
  awk '{ w += $1; c += $2 } END { printf "%.6f %.6f\n", w, c }' "$work/trip" >> "$2"
}

# The ratio of the last line of file $1 to that of $2, wall and CPU.
last_ratio() {
  paste <(tail -n 1 "$1") <(tail -n 1 "$2") | awk '{ printf "wall %.3f  cpu %.3f", $1 / $3, $2 / $4 }'
}

routes() {
  echo "== routes: ten trips as whole processes, seconds a round"
  : > "$work/ours"
  : > "$work/peer.txt"
  if have_peer; then
    mkdir -p "$work/peer"
    planetsplitter --dir="$work/peer" --tagging=/usr/share/routino/tagging.xml "$extract" > /dev/null 2>&1
  fi
  : > "$work/ratio"
  for round in $(seq "$rounds"); do
    route_round ours "$work/ours"
    if have_peer; then
      route_round peer "$work/peer.txt"
      echo "round $round routetool / routino-router  $(last_ratio "$work/ours" "$work/peer.txt")"
      paste <(tail -n 1 "$work/ours") <(tail -n 1 "$work/peer.txt") |
        awk '{ printf "%.6f %.6f\n", $1 / $3, $2 / $4 }' >> "$work/ratio"
    fi
  done
  echo "routetool      wall $(spread "$work/ours" 1)  cpu $(spread "$work/ours" 2)"
  if have_peer; then
    echo "routino-router wall $(spread "$work/peer.txt" 1)  cpu $(spread "$work/peer.txt" 2)"
    echo "ratio (goal below 1.0)  wall $(spread "$work/ratio" 1)  cpu $(spread "$work/ratio" 2)"
  fi
}

convert() {
  echo "== convert: peak MiB and wall seconds"
  for grid in 1 4 8; do
    local input=$extract
    if [ "$grid" -gt 1 ]; then
      input=$work/tiled-$grid.osm.pbf
      "$bin/osmtile" "$extract" "$input" "$grid" > /dev/null
    fi
    : > "$work/ours"
    : > "$work/peer.txt"
    : > "$work/ratio"
    for _ in $(seq "$rounds"); do
      timed "$work/ours" "$bin/osm2map" "$input" "$work/out.map"
      if have_peer; then
        rm -rf "$work/split" && mkdir "$work/split"
        timed "$work/peer.txt" planetsplitter --dir="$work/split" --tagging=/usr/share/routino/tagging.xml "$input"
        paste <(tail -n 1 "$work/ours") <(tail -n 1 "$work/peer.txt") |
          awk '{ printf "%.6f %.6f\n", $3 / $6, $1 / $4 }' >> "$work/ratio"
      fi
    done
    echo "${grid}x$grid osm2map        peak $(spread "$work/ours" 3 0.0009765625)  wall $(spread "$work/ours" 1)"
    if have_peer; then
      echo "${grid}x$grid planetsplitter peak $(spread "$work/peer.txt" 3 0.0009765625)  wall $(spread "$work/peer.txt" 1)"
      echo "${grid}x$grid ratio (peak goal at most 1.3)  peak $(spread "$work/ratio" 1)  wall $(spread "$work/ratio" 2)"
    fi
  done
}

for part in "${parts[@]}"; do "$part"; done
