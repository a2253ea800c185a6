#!/usr/bin/env bash
# Runs korvel in a real SDL window on an X server of its own (Xvfb): the
# first start on the demo card to the end of its script, with a shot.
# Without Xvfb the run is skipped (exit 77) with a message saying so.
# Arguments: KORVEL CHC CARD ROOT SCRIPT
set -u
korvel=$1 chc=$2 card=$3 root=$4 script=$5
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed (scripts/setup-deps installs the xvfb package)"
  exit 77
fi
rm -rf "$root"
mkdir -p "$root/program" "$root/cards" "$root/run"
cp "$chc" "$root/program/"
display_file="$root/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>"$root/xvfb.err" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "Xvfb did not start"; cat "$root/xvfb.err"; exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")" KORVEL_ROOT=$root ASAN_OPTIONS=detect_leaks=0
cd "$root"
# At most as long as the other runs may take: a loaded machine takes well
# over a minute for this start.
timeout 300 "$korvel" --card "$card" --size 480x272 --script "$script" >out.txt 2>err.txt
code=$?
cat out.txt
if [ "$code" != 0 ]; then
  echo "korvel in the window exited with $code"; cat err.txt; exit 1
fi
if [ ! -s "$root/first-start.png" ]; then
  echo "no shot from the window run"; exit 1
fi
# The machine's own sound output: without a sound card the program says so
# in one line and goes on, and the sound library prints nothing of its own.
if grep -q '^ALSA lib' err.txt || [ "$(grep -c 'no sound output' err.txt)" -gt 1 ]; then
  echo "the sound output's errors were printed:"; cat err.txt; exit 1
fi
