#!/usr/bin/env bash
# Measures the built player on its character under the current X server: the time from
# start to the first frame showing the character (polled by screenshots, so about 50 ms
# coarse) and the CPU the process uses (all its threads, Mesa's included) while the
# character walks.
# Usage: player_cpu.sh <qvplayer> <png_probe> <data dir> [seconds of walking, default 10]
set -uo pipefail
player=$(realpath "$1") probe=$(realpath "$2") datadir=$3 seconds=${4:-10}
title='QVP Motion Play Sample'
tmp=$(mktemp -d)
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

cd "$datadir" || exit 1
xdotool mousemove 900 700
t0=$(now_ms)
"$player" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
wid=""
while [ -z "$wid" ]; do
  wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n1)
  [ $(( $(now_ms) - t0 )) -gt 20000 ] && { echo "no window"; exit 1; }
done
t_window=$(now_ms)
while :; do
  xwd -id "$wid" -silent | /usr/bin/convert xwd:- "$tmp/s.png"
  [ "$("$probe" colour "$tmp/s.png" 5 5)" = "255 255 255" ] &&
    [ "$("$probe" ink "$tmp/s.png" | cut -d' ' -f1)" -gt 5000 ] && break
  [ $(( $(now_ms) - t0 )) -gt 20000 ] && { echo "no character drawn"; exit 1; }
done
t_drawn=$(now_ms)
echo "window shown after $((t_window - t0)) ms, character drawn after $((t_drawn - t0)) ms"

xdotool mousemove --window "$wid" 256 256 sleep 0.3 keydown 1 sleep 0.3 keyup 1
sleep 1
hz=$(getconf CLK_TCK)
c0=$(cpu_ticks); w0=$(now_ms)
sleep "$seconds"
c1=$(cpu_ticks); w1=$(now_ms)
awk -v c=$((c1 - c0)) -v hz="$hz" -v w=$((w1 - w0)) \
  'BEGIN { printf "walking: %.1f %% of one core over %.1f s\n", 100 * c / hz / (w / 1000), w / 1000 }'
