#!/usr/bin/env bash
# Runs output_windows_program and checks on screen what a windowed program shows without
# choosing its outputs: the message window, the error window and two alerts, each closed
# with Return; nothing of it on the console. Then runs it without a window (and without a
# display), where all of it must reach the console instead.
# Usage: output_windows_test.sh <output_windows_program> <scratch folder>
set -uo pipefail
program=$1 scratch=$2
mkdir -p "$scratch" || exit 1

"$program" >"$scratch/out.txt" 2>"$scratch/err.txt" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

# The visible window of the program with exactly this title; waits up to 10 s.
window_named() {
  local w=""
  for _ in $(seq 200); do
    w=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$w" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$w"
}
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

main=$(window_named 'Output Windows Probe')
[ -n "$main" ] || fail "the program's window did not appear"
for title in 'QV PutStr Window' 'QV Error Window'; do
  w=$(window_named "$title")
  [ -n "$w" ] || fail "no visible '$title'"
  size=$(size_of "$w")
  [ "$size" = 320x520 ] || fail "'$title' is $size, expected 320x520"
  echo "'$title' shown ($w, $size)"
done

# An alert is the program's top-level window that is none of the three above.
find_alert() {
  local found=""
  for _ in $(seq 200); do
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
      xwininfo -children -id "$w" 2>/dev/null | grep -q 'Parent window id: .*(the root window)' || continue
      name=$(xdotool getwindowname "$w" 2>/dev/null)
      case "$name" in 'Output Windows Probe' | 'QV PutStr Window' | 'QV Error Window') continue ;; esac
      found=$w
    done
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$found"
}

for n in 1 2; do
  alert=$(find_alert)
  [ -n "$alert" ] || fail "alert $n did not appear"
  echo "alert $n shown ($alert, $(size_of "$alert"))"
  # Return presses the dialog's default button.
  xdotool mousemove --window "$alert" 10 10 sleep 0.1 key Return
  for _ in $(seq 100); do
    xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$alert" || break
    sleep 0.05
  done
done

for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after its alerts were closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
[ "$(cat "$scratch/out.txt")" = done ] || { echo "FAIL: console output: $(cat "$scratch/out.txt")"; exit 1; }
[ -s "$scratch/err.txt" ] && { echo "FAIL: error output: $(cat "$scratch/err.txt")"; exit 1; }

# Without a window (and without a display) everything goes to the console.
env -u DISPLAY "$program" --no-window >"$scratch/out.txt" 2>"$scratch/err.txt" ||
  { echo "FAIL: the program without a window failed"; exit 1; }
expected_out=$'message line\nqv_Probe::queuedWindow -- ErrorCode 8\nerror window line\nsecond error window line\ndone'
expected_err=$'qv_Probe::alert -- ErrorCode 1\nfirst alert\nqv_Probe::queuedAlert -- ErrorCode 2\nsecond alert'
[ "$(cat "$scratch/out.txt")" = "$expected_out" ] || { echo "FAIL: console output without a window:"; cat "$scratch/out.txt"; exit 1; }
[ "$(cat "$scratch/err.txt")" = "$expected_err" ] || { echo "FAIL: error output without a window:"; cat "$scratch/err.txt"; exit 1; }
echo "without a window: all output on the console"
