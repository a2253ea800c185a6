#!/usr/bin/env bash
# A first start whose user data lies on a file system with 64 KiB of room (a
# tmpfs of its own, mounted in a user and mount namespace): the user
# database gets its first tables, then a write is refused for the full disk.
# The start says that the storage is full and ends; it never asks to delete
# the database, which stays. Without user namespaces the run is skipped
# (exit 77) with a message saying so.
# Arguments: KORVEL CHC CARD ROOT SCRIPT
set -u
korvel=$1 chc=$2 card=$3 root=$4 script=$5
if ! unshare -Urm true 2>/dev/null; then
  echo "skipped: no user and mount namespaces here to make a small file system in"
  exit 77
fi
rm -rf "$root"
mkdir -p "$root/program" "$root/userdata" "$root/run"
cp "$chc" "$root/program/"
export KORVEL_ROOT=$root ASAN_OPTIONS=detect_leaks=0
# shellcheck disable=SC2016
unshare -Urm bash -c 'mount -t tmpfs -o size=64k tmpfs "$1/userdata" || exit 77
cd "$1" && timeout 120 "$2" --headless --card "$3" --size 800x480 --script "$4" >out.txt 2>err.txt
echo $? >code.txt
test -s userdata/appdata && echo kept >database.txt' full-disk "$root" "$korvel" "$card" "$script"
status=$?
if [ "$status" = 77 ]; then
  echo "skipped: the small file system could not be mounted"
  exit 77
fi
cd "$root"
cat out.txt
fail() { echo "$1"; cat err.txt; exit 1; }
[ "$(cat code.txt 2>/dev/null)" = 1 ] || fail "korvel exited with $(cat code.txt 2>/dev/null), expected 1"
grep -q '^field Message "Not enough free space!' out.txt || fail "the start did not say that the storage is full"
! grep -q 'Corrupted database\|Delete database' out.txt || fail "the start took the full disk for a damaged database"
[ -s database.txt ] || fail "the user database is gone"
