#!/usr/bin/env bash
# The drive pictures of a run of scripts/demo (in the folder given) sort by
# name in the drive's order: prints how many there are, or the first one
# whose name sorts out of place.
set -u
cd "$1" || exit 1
previous=0 count=0
for picture in drive-[0-9]*.png; do
  number=${picture#drive-}
  number=$((10#${number%.png}))
  if [ "$number" -ne $((previous + 1)) ]; then
    echo "drive picture $picture follows picture $previous in name order"
    exit 1
  fi
  previous=$number count=$((count + 1))
done
echo "$count drive pictures in the drive's order"
