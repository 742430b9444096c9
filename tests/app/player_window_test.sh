#!/usr/bin/env bash
# Starts the player, finds its window by title (and process, since other tests open
# windows of the same title), checks its size, closes it as a window
# manager would and expects the program to end with status 0.
# Usage: player_window_test.sh <qvplayer> <x_close_window> <folder holding the character>
set -uo pipefail
player=$1 closer=$2 workdir=$3
title='QVP Motion Play Sample'
mkdir -p "$workdir" && cd "$workdir" || exit 1

"$player" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

wid=""
for _ in $(seq 300); do
  wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the player ended before showing its window"
  sleep 0.05
done
[ -n "$wid" ] || fail "no visible window titled '$title'"

size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "512x512" ] || fail "window size $size, expected 512x512"

# The loop keeps running while the window is open.
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the player ended while its window was open"

"$closer" "$wid" || fail "could not send the close request"
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the player still runs 10 s after its window was closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, expected 0"; exit 1; }
echo "window $wid $size closed, exit status 0"
