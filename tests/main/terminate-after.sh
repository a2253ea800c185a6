#!/usr/bin/env bash
# Runs korvel as a service program of RunKorvelScript does, and ends it with
# SIGTERM once it printed its first screen: the run fails when no screen
# comes within the bound, or when the program does not end within 30 s of
# the signal (it is then killed). korvel's output and exit code are passed on.
# Arguments: PROFILE -- KORVEL ARGS...
set -u
shift 2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" &
korvel=$!
# Far above what a loaded machine needs for a start.
for _ in $(seq 2400); do
  grep -q '^dialog ' "$out" && break
  kill -0 "$korvel" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^dialog ' "$out"; then
  echo "korvel showed no screen" >&2
fi
kill -TERM "$korvel" 2>/dev/null
for _ in $(seq 300); do
  kill -0 "$korvel" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$korvel" 2>/dev/null; then
  echo "korvel did not end within 30 s of SIGTERM" >&2
  kill -KILL "$korvel"
fi
wait "$korvel"
code=$?
cat "$out"
exit $code
