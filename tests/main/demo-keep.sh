#!/usr/bin/env bash
# scripts/demo --keep after a run stopped by Ctrl-C during its drive: the
# stopped run leaves its route on the device, and the next run, on the kept
# device, still goes through its screens to the arrival.
# Arguments: BUILD OUTPUT FROM TO (the build of scripts/demo --no-build, its
# output folder, a short drive's two ends)
set -u
here=$(cd "$(dirname "$0")" && pwd)
demo=("$here/../../scripts/demo" --no-build --build-dir "$1" --headless --output "$2" --from "$3" --to "$4")
output=$2
rm -rf "$output"
# The first run drives at the car's speed and is interrupted, as Ctrl-C at
# a terminal does (its whole process group), once the drive has begun.
setsid bash "${demo[@]}" --speed 1 >"$output.first.txt" 2>&1 &
first=$!
for _ in $(seq 600); do
  [ -f "$output/drive-01.png" ] && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.5
done
kill -INT -- "-$first" 2>/dev/null
wait "$first"
if [ ! -f "$output/drive-01.png" ]; then
  echo "the first run did not begin its drive:"
  cat "$output.first.txt"
  exit 1
fi
destination=$(sqlite3 "$output/root/userdata/appdata" "SELECT value FROM settings WHERE key = 'DestinationX';")
echo "the stopped run left the destination x $destination"
bash "${demo[@]}" --keep --speed 10
