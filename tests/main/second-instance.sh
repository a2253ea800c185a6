#!/usr/bin/env bash
# A second korvel on the same device while the first runs: the second asks
# the first to come to the front and ends at once with exit code 0, and
# the first runs on to the end of its script.
# Arguments: KORVEL CHC CARD ROOT SCRIPT
set -u
korvel=$1 chc=$2 card=$3 root=$4 script=$5
rm -rf "$root"
mkdir -p "$root/program" "$root/cards" "$root/run"
cp "$chc" "$root/program/"
export KORVEL_ROOT=$root ASAN_OPTIONS=detect_leaks=0
cd "$root"
"$korvel" --headless --card "$card" --script "$script" >first.out 2>first.err &
first=$!
# The first has its socket once it answers; wait for it at most 300 s (far
# above what a loaded machine needs). The first runs until the second start
# has asked it to come to the front.
for _ in $(seq 3000); do
  [ -S "$root/run/korvel.sock" ] && break
  sleep 0.1
done
if [ ! -S "$root/run/korvel.sock" ]; then
  echo "the first start made no socket in 300 s"; kill $first; cat first.out first.err; exit 1
fi
"$korvel" --headless --card "$card" --script "$script" >second.out 2>second.err
second_code=$?
wait $first
first_code=$?
echo "first: exit $first_code; second: exit $second_code"
if [ "$second_code" != 0 ] || [ -s second.out ]; then
  echo "the second start did not hand over quietly"; cat second.out second.err; exit 1
fi
if [ "$first_code" != 0 ]; then
  echo "the first ended with $first_code"; cat first.out first.err; exit 1
fi
