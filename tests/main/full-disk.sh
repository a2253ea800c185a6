#!/usr/bin/env bash
# Starts whose user data lies on a small file system (a tmpfs of its own,
# mounted in a user and mount namespace) that fills at different steps:
#   nothing 4k   a first start; the disk cannot hold even the database's
#                first page, so there is no database to keep
#   first 64k    a first start; the disk fills as the database is made
#   first 128k   a first start; the disk fills at the stores' tables
#   first 160k   a first start; the tables are made, a later step's write
#                (settings, conversion) is refused
#   later        a start after a complete one, with the disk then filled up
#                to the last byte: the database cannot even be read
# Each says that the storage is full and ends with exit code 1; none asks
# to delete the database, which stays where there was one (on a later
# start, byte for byte).
# Without user namespaces the run is skipped (exit 77) with a message.
# Arguments: KORVEL CHC CARD ROOT FAILED-SCRIPT QUIT-SCRIPT
set -u
korvel=$1 chc=$2 card=$3 root=$4 failed=$5 quit=$6
if ! unshare -Urm true 2>/dev/null; then
  echo "skipped: no user and mount namespaces here to make a small file system in"
  exit 77
fi
export ASAN_OPTIONS=detect_leaks=0

# Runs one case in ROOT/NAME; its findings are left in files there.
# shellcheck disable=SC2016
run_case() {
  local name=$1 kind=$2 size=$3 dir=$root/$1
  rm -rf "$dir"
  mkdir -p "$dir/program" "$dir/userdata" "$dir/run"
  cp "$chc" "$dir/program/"
  KORVEL_ROOT=$dir unshare -Urm bash -c 'dir=$1 kind=$2 size=$3 korvel=$4 card=$5 failed=$6 quit=$7
mount -t tmpfs -o size="$size" tmpfs "$dir/userdata" || exit 77
cd "$dir" || exit 1
start() { timeout 120 "$korvel" --headless --card "$card" --size 800x480 --script "$1" >"$2" 2>>err.txt; }
if [ "$kind" = later ]; then
  start "$quit" first.txt || { echo "the first start failed" >>err.txt; exit 1; }
  cp userdata/appdata before.db
  dd if=/dev/zero of=userdata/filler bs=4k 2>/dev/null
fi
start "$failed" out.txt
echo $? >code.txt
test -s userdata/appdata && echo kept >database.txt
if [ "$kind" = later ]; then cmp -s before.db userdata/appdata && echo same >unchanged.txt; fi
exit 0' full-disk "$dir" "$kind" "$size" "$korvel" "$card" "$failed" "$quit"
}

status=0
while read -r name kind size; do
  run_case "$name" "$kind" "$size"
  [ $? = 77 ] && { echo "skipped: the small file system could not be mounted"; exit 77; }
  dir=$root/$name
  fail() { echo "$name: $1"; cat "$dir/out.txt" "$dir/err.txt" 2>/dev/null | tail -20; status=1; }
  if [ "$(cat "$dir/code.txt" 2>/dev/null)" != 1 ]; then
    fail "korvel exited with $(cat "$dir/code.txt" 2>/dev/null), expected 1"
  elif ! grep -q '^field Message "Not enough free space!' "$dir/out.txt"; then
    fail "the start did not say that the storage is full"
  elif grep -q 'Corrupted database\|Delete database' "$dir/out.txt"; then
    fail "the start took the full disk for a damaged database"
  elif [ "$kind" != nothing ] && [ ! -s "$dir/database.txt" ]; then
    fail "the user database is gone"
  elif [ "$kind" = later ] && [ ! -s "$dir/unchanged.txt" ]; then
    fail "the user database changed"
  else
    echo "$name: said the storage is full and kept the database"
  fi
done <<'CASES'
first-4k nothing 4k
first-64k first 64k
first-128k first 128k
first-160k first 160k
later later 16m
CASES
exit $status
