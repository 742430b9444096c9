#!/usr/bin/env bash
# Runs the built player as a person would, under the X server of the test run: real key
# presses through xdotool (held 0.3-0.4 s: a busy machine may run no pass in a shorter
# press), screenshots of its window, then the window closed as a window
# manager closes it.
#
# Usage: player_demo_test.sh <case> <qvplayer> <x_close_window> <png_probe> <data dir> <work dir>
#   case "character": started in <data dir> (which holds girl/...): drawing, the motion keys,
#                     the pointer rule and the arrow keys
#   case "missing":   started in an empty folder: the alerts, then an empty white window
set -uo pipefail
case_name=$1 player=$(realpath "$2") closer=$(realpath "$3") probe=$(realpath "$4") datadir=$5
workdir=$(realpath -m "$6")
title='QVP Motion Play Sample'
rm -rf "$workdir" && mkdir -p "$workdir/shots" || exit 1
shots=$workdir/shots

# Camera 100 units in front of the plane the character stands in, field of view 40 degrees,
# 512 pixels high: one world unit there is 256 / (100 tan 20 deg) = 7.0335 pixels, so
# 0.5 units per frame moves the character 3.5167 pixels per frame.
pixels_per_frame=3.5167

pid=""
fail() {
  echo "FAIL: $*"
  xdotool keyup 1 2 3 0 Up Down 2>/dev/null
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Screenshot of the top-level window (the render window fills it).
shot() { xwd -id "$wid" -silent | /usr/bin/convert xwd:- "$shots/$1.png" || fail "screenshot $1"; }
ink() { "$probe" ink "$shots/$1.png" "${@:2}"; }
ink_count() { ink "$@" | cut -d' ' -f1; }
differ() { "$probe" diff "$shots/$1.png" "$shots/$2.png" "${@:3}"; }
hold() { xdotool keydown "$1" sleep "$2" keyup "$1"; }
# Holds a key for about the given seconds and prints how long it really was held, in ms.
hold_timed() {
  local t0 t1
  t0=$(now_ms); xdotool keydown "$1"; t1=$(now_ms)
  sleep "$2"
  local t2; t2=$(now_ms); xdotool keyup "$1"; local t3; t3=$(now_ms)
  # Between the middles of the two calls.
  echo $(( (t2 + t3) / 2 - (t0 + t1) / 2 ))
}

find_main_window() {
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$wid" ] && return 0
    alive || fail "the player ended before showing its window"
    sleep 0.05
  done
  fail "no visible window titled '$title'"
}

close_and_expect_status_0() {
  "$closer" "$wid" || fail "could not send the close request"
  for _ in $(seq 200); do
    alive || break
    sleep 0.05
  done
  alive && fail "the player still runs 10 s after its window was closed"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
  echo "closed, exit status 0"
}

xdotool keyup 1 2 3 0 Up Down 2>/dev/null

# ---------------------------------------------------------------------------------------
if [ "$case_name" = character ]; then
  cd "$datadir" || fail "no data folder $datadir"
  [ -f girl/girl.mqo ] || fail "no character files in $datadir"
  # The pointer starts outside the place where the window will be.
  xdotool mousemove 900 700
  t_start=$(now_ms)
  "$player" >"$workdir/player.out" 2>&1 &
  pid=$!
  find_main_window

  # The first frame: our character on white, standing in the middle, head near the top
  # and feet near the bottom (feet at y = 0, 30 units below the camera: row 256 + 211).
  drawn=""
  for _ in $(seq 200); do
    shot start
    # Before its first frame the window shows FLTK's grey.
    [ "$("$probe" colour "$shots/start.png" 5 5)" = "255 255 255" ] &&
      [ "$(ink_count start)" -gt 5000 ] && { drawn=1; break; }
    alive || fail "the player ended"
    sleep 0.05
  done
  [ -n "$drawn" ] || fail "no character drawn within 10 s"
  echo "first frame with the character after $(( $(now_ms) - t_start )) ms"
  read -r count x0 y0 x1 y1 _ _ <<<"$(ink start)"
  echo "character: $count pixels in ($x0, $y0) - ($x1, $y1)"
  [ "$y1" -ge 455 ] && [ "$y1" -le 480 ] || fail "feet at row $y1, expected near 467"
  [ "$y0" -ge 20 ] && [ "$y0" -le 70 ] || fail "head at row $y0, expected near 40"
  [ "$x0" -ge 150 ] && [ "$x1" -le 362 ] || fail "character not centred: x from $x0 to $x1"
  [ "$(ink_count start 0 0 511 15)" -eq 0 ] || fail "ink at the top edge"
  # Lit and textured: many different colours, not one flat shade.
  colours=$(/usr/bin/convert "$shots/start.png" -format '%k' info:)
  [ "$colours" -gt 200 ] || fail "only $colours colours in the picture"

  # Nothing moves by itself: no motion is selected at start.
  sleep 0.3; shot still
  [ "$(differ start still)" -eq 0 ] || fail "the character moves without a key"

  # Walk: '1' with the pointer inside. FLTK sees the pointer after its next event check.
  xdotool mousemove --window "$wid" 256 256; sleep 0.3
  hold 1 0.4
  # A busy machine (or a sanitizer build) draws only some of the frames: pictures a quarter
  # of a second apart, and most pairs, not all, must differ.
  for i in 1 2 3 4 5 6; do sleep 0.25; shot "walk$i"; done
  moving=0 legs=0
  for i in 1 2 3 4 5; do
    j=$((i + 1))
    [ "$(differ "walk$i" "walk$j")" -gt 300 ] && moving=$((moving + 1))
    # Legs: the lower half of the body (hips at about row 256).
    [ "$(differ "walk$i" "walk$j" 0 300 511 480)" -gt 200 ] && legs=$((legs + 1))
  done
  [ "$moving" -ge 3 ] || fail "walking: only $moving of 5 successive frame pairs differ"
  [ "$legs" -ge 3 ] || fail "walking: the legs moved in only $legs of 5 frame pairs"
  [ "$(differ start walk1 0 300 511 480)" -gt 200 ] || fail "walking: the legs are where they stood"
  echo "walk: frames differ, legs move, and it goes on after the key is released"

  # '0' freezes the pose.
  hold 0 0.4
  sleep 0.1; shot frozen1
  sleep 0.5; shot frozen2
  [ "$(differ frozen1 frozen2)" -eq 0 ] || fail "'0': the character still moves"
  echo "freeze: two frames 0.5 s apart are identical"

  # Captures the window as fast as the server allows, from before a key press until the
  # picture has changed and then stayed the same for 1.5 s (at most 20 s: a busy machine
  # slows the player down), as raw files compared with cmp; converted to PNG afterwards.
  capture_motion() {
    local name=$1 n=0 changed=0 t0 since; t0=$(now_ms); since=$t0
    while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
      n=$((n + 1))
      xwd -id "$wid" -silent >"$shots/${name}$n.xwd" || break
      if [ "$n" -gt 1 ] && cmp -s "$shots/${name}$n.xwd" "$shots/${name}$((n - 1)).xwd"; then
        [ "$changed" -eq 1 ] && [ $(( $(now_ms) - since )) -ge 1500 ] && break
      elif [ "$n" -gt 1 ]; then
        changed=1 since=$(now_ms)
      fi
    done
    echo "$n" >"$shots/${name}.count"
  }

  # A one-shot motion: it plays (successive pictures differ), then holds its last pose.
  one_shot() {
    local key=$1 name=$2 i
    capture_motion "$name" &
    local capturer=$!
    sleep 0.2
    hold "$key" 0.4
    wait "$capturer"
    local n; n=$(cat "$shots/${name}.count")
    for i in $(seq "$n"); do
      /usr/bin/convert "xwd:$shots/${name}$i.xwd" "$shots/${name}$i.png" && rm "$shots/${name}$i.xwd"
    done
    sleep 0.5; shot "${name}_end1"
    sleep 0.5; shot "${name}_end2"
    local changes=0
    for i in $(seq $((n - 1))); do
      [ "$(differ "${name}$i" "${name}$((i + 1))")" -gt 200 ] && changes=$((changes + 1))
    done
    echo "$name: $n pictures captured, $changes changes between successive ones"
    [ "$changes" -ge 2 ] || fail "'$key': the $name shows only $changes changes"
    [ "$(differ "${name}$n" "${name}_end1")" -eq 0 ] || fail "'$key': the $name goes on after it settled"
    [ "$(differ "${name}_end1" "${name}_end2")" -eq 0 ] || fail "'$key': the $name does not end"
  }
  one_shot 2 punch
  echo "punch: played once, then holds its last pose"
  one_shot 3 kick
  echo "kick: played once, then holds its last pose"

  # Pointer outside the window: number keys do nothing...
  xdotool mousemove 900 700; sleep 0.3
  shot outside0
  for key in 1 2 3; do hold "$key" 0.4; sleep 0.3; done
  shot outside1
  [ "$(differ outside0 outside1)" -eq 0 ] || fail "number keys act with the pointer outside"
  echo "pointer outside: number keys ignored"

  # ...while the arrow keys move the character: a whole number of 0.5-unit frames, each
  # 3.5167 pixels on the screen, about as many frames as the key was held.
  # The exact 0.5 units per frame are checked in-process (tests/app/demo_test.cpp and
  # check_snapshots.cmake); here the program itself must move the character by whole
  # frames of 3.5167 pixels, no more frames than the time held allows.
  arrow() {
    local key=$1 sign=$2 name=$3 from=$4
    local held; held=$(hold_timed "$key" 0.1)
    sleep 0.3; shot "$name"
    # The character may leave the picture at the edge: compare where both show it.
    local moved; moved=$(( $("$probe" shift "$shots/$from.png" "$shots/$name.png") * sign ))
    awk -v d="$moved" -v p="$pixels_per_frame" -v held="$held" -v name="$name" 'BEGIN {
      k = int(d / p + 0.5)
      expected = held / (1000 / 60)
      printf "%s: held %d ms (about %.0f frames), moved %d px: %d frames of %.4f px\n",
             name, held, expected, d, k, p
      if (k < 1) { print "FAIL: no movement"; exit 1 }
      # Arms and legs lie a few units in front of and behind the plane of the body, where
      # a frame moves them by up to 5 % more or less: the whole-frame test holds while
      # that stays under half a frame.
      tol = 1.0 + 0.02 * d
      if (tol < p / 2 && (d - k * p > tol || k * p - d > tol)) { print "FAIL: not a whole number of 0.5-unit steps"; exit 1 }
      # A busy machine runs fewer passes than the clock allows, and after a stall the
      # passes that catch up come in a burst.
      if (k > 1.3 * expected + 6) { print "FAIL: more frames than the time held allows"; exit 1 }
    }' || fail "arrow key $key"
  }
  arrow Up 1 up outside1
  arrow Down -1 down up
  alive || fail "the player ended"

  close_and_expect_status_0
  exit 0
fi

# ---------------------------------------------------------------------------------------
if [ "$case_name" = missing ]; then
  mkdir -p "$workdir/empty" && cd "$workdir/empty" || exit 1
  xdotool mousemove 900 700
  "$player" >"$workdir/player.out" 2>&1 &
  pid=$!
  find_main_window
  # Each failed load shows a modal alert; the next one comes when it is dismissed.
  alerts=()
  for n in $(seq 7); do
    awid=""
    # A seventh is waited for only briefly: its absence is what is expected.
    tries=200; [ "$n" -eq 7 ] && tries=30
    for _ in $(seq "$tries"); do
      # The dialog is the program's other top-level window (the render window is a child).
      for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
        [ "$w" = "$wid" ] && continue
        xwininfo -children -id "$w" 2>/dev/null | grep -q 'Parent window id: .*(the root window)' || continue
        awid=$w
      done
      [ -n "$awid" ] && break
      sleep 0.05
    done
    [ -z "$awid" ] && break
    sleep 0.2
    xwd -id "$awid" -silent | /usr/bin/convert xwd:- "$shots/alert$n.png"
    alerts+=("$awid")
    # Return on the dialog's default button.
    xdotool mousemove --window "$awid" 10 10 sleep 0.1 key Return
    for _ in $(seq 100); do
      xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$awid" || break
      sleep 0.05
    done
  done
  echo "${#alerts[@]} alerts shown"
  # The actor's own "Enum Object Error." comes first, then the demo's five:
  # "Object Read Error.", "Joint Read Error." and three times "Motion Read Error.".
  [ "${#alerts[@]}" -eq 6 ] || fail "${#alerts[@]} alerts, expected 6"
  for a in 1 2 3; do
    for b in $(seq $((a + 1)) 6); do
      [ "$("$probe" diff "$shots/alert$a.png" "$shots/alert$b.png")" -gt 0 ] ||
        fail "alerts $a and $b show the same text"
    done
  done
  [ "$("$probe" diff "$shots/alert4.png" "$shots/alert5.png")" -eq 0 ] &&
    [ "$("$probe" diff "$shots/alert5.png" "$shots/alert6.png")" -eq 0 ] ||
    fail "the last three alerts do not show one text"

  # The program keeps running with an empty white scene, and keys change nothing.
  sleep 0.5
  alive || fail "the player ended after the alerts"
  shot empty1
  [ "$(ink_count empty1)" -eq 0 ] || fail "the window is not plain white"
  xdotool mousemove --window "$wid" 256 256; sleep 0.3
  for key in 1 2 3 0 Up Down; do hold "$key" 0.3; done
  sleep 0.3
  alive || fail "the player ended after the keys"
  shot empty2
  [ "$(ink_count empty2)" -eq 0 ] || fail "the window is not plain white after the keys"
  echo "empty white window, the program runs on"
  close_and_expect_status_0
  exit 0
fi

echo "unknown case $case_name"
exit 2
