#!/usr/bin/env bash
# Runs qvview as a person would, under the X server of the test run: the window found by
# its title, the pointer and keys driven by xdotool (keys through XTEST, as FLTK polls
# them), screenshots measured by png_probe, then the window closed as a window manager
# closes it.
#
# Usage: qvview_test.sh <case> <qvview> <x_close_window> <png_probe> <character.mqo> <fixtures> <work dir>
#   case "character":  open, pick (title), orbit, zoom, frame, pan, play and pause, step
#                      forward and back, exit status 0
#   case "pick":       a box seen from the front: the face under the pointer is named and
#                      marked red
#   case "unreadable": nothing can be read: the window still opens with the report, exit
#                      status 1
#   case "seeds":      every fuzz seed and past finding at once: the window opens, the
#                      viewer does not crash
#   case "formats":    a file of every other format with a reader, one window each: the
#                      report names the format, the model is drawn and picked, and what
#                      moves (.x, BVH) plays
set -uo pipefail
case_name=$1 viewer=$(realpath "$2") closer=$(realpath "$3") probe=$(realpath "$4") girl=$5 fixtures=$6
workdir=$(realpath -m "$7")
rm -rf "$workdir" && mkdir -p "$workdir" || exit 1

pid="" wid=""
fail() {
  echo "FAIL: $*"
  xdotool keyup space Left Right Up Down f 2>/dev/null
  xdotool mouseup 1 2>/dev/null; xdotool mouseup 3 2>/dev/null
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
shot() { xwd -id "$wid" -silent | /usr/bin/convert xwd:- -crop "${size}+0+0" +repage "$workdir/$1.png" || fail "screenshot $1"; }
ink() { "$probe" ink "$workdir/$1.png" "${@:2}"; }
ink_count() { ink "$@" | cut -d' ' -f1; }
differ() { "$probe" diff "$workdir/$1.png" "$workdir/$2.png" "${@:3}"; }
title() { xdotool getwindowname "$wid"; }
press() { xdotool keydown "$1" sleep 0.15 keyup "$1"; sleep 0.3; }

start() {
  xdotool mousemove 1000 740
  "$viewer" "$@" >"$workdir/out.txt" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^qvview: ' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    alive || fail "qvview ended before showing its window: $(cat "$workdir/out.txt")"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window titled 'qvview: ...'"
  sleep 1
}

close_and_expect() {
  "$closer" "$wid" || fail "could not send the close request"
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  alive && fail "qvview still runs 10 s after its window was closed"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
  echo "closed, exit status $status"
}

# Waits until the title matches the pattern (FLTK sees the pointer after its next event).
wait_title() {
  for _ in $(seq 60); do title | grep -Eq "$1" && return 0; sleep 0.05; done
  fail "title '$(title)' does not match '$1'"
}

xdotool keyup space Left Right Up Down f 2>/dev/null

if [ "$case_name" = character ]; then
  size=400x400
  start "$girl" --size 400x400
  grep -q 'Metasequoia: 17 objects' "$workdir/out.txt" || fail "no load report printed: $(cat "$workdir/out.txt")"
  shot start
  read -r count x0 y0 x1 y1 _ _ <<<"$(ink start)"
  [ "$count" -gt 3000 ] || fail "the character is not drawn ($count pixels)"
  echo "open: the character fills ($x0,$y0)-($x1,$y1), $count pixels"
  cx=$(( (x0 + x1) / 2 )) cy=$(( y0 + (y1 - y0) * 2 / 5 ))

  # Pick: the pointer over the body names a face with its id, part and position.
  xdotool mousemove --window "$wid" "$cx" "$cy"; sleep 0.3
  wait_title '\| face [0-9]+ of [a-z_]+ at \(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\)'
  echo "pick: $(title)"
  xdotool mousemove --window "$wid" 5 5; sleep 0.3
  wait_title '\| nothing$'

  # Orbit: a drag turns the camera, so the picture changes.
  xdotool mousemove --window "$wid" 200 200 sleep 0.2 mousedown 1 sleep 0.2 \
          mousemove --window "$wid" 260 210 sleep 0.2 mousemove --window "$wid" 320 220 sleep 0.3 mouseup 1
  sleep 0.4; shot orbit
  [ "$(differ start orbit)" -gt 500 ] || fail "dragging did not turn the view"
  echo "orbit: $(differ start orbit) pixels changed"

  # Zoom: wheel up comes closer (more ink), F frames everything again.
  xdotool mousemove --window "$wid" 200 200; sleep 0.2
  for _ in 1 2 3; do xdotool click 4; sleep 0.15; done
  sleep 0.4; shot closer
  [ "$(ink_count closer)" -gt $(( $(ink_count orbit) * 5 / 4 )) ] || fail "the wheel did not come closer"
  press f; shot framed
  read -r fcount fx0 fy0 fx1 fy1 _ _ <<<"$(ink framed)"
  [ $(( fy1 - fy0 )) -ge $(( (y1 - y0) * 9 / 10 )) ] && [ $(( fy1 - fy0 )) -le $(( (y1 - y0) * 11 / 10 )) ] ||
    fail "F did not frame the character again: height $((fy1 - fy0)), at the start $((y1 - y0))"
  echo "zoom and frame: $(ink_count orbit) -> $(ink_count closer) -> $fcount pixels"

  # Pan: a right drag moves the picture sideways.
  xdotool mousemove --window "$wid" 100 380 sleep 0.2 mousedown 3 sleep 0.2 \
          mousemove --window "$wid" 140 380 sleep 0.2 mousemove --window "$wid" 180 380 sleep 0.3 mouseup 3
  sleep 0.4; shot panned
  read -r _ px0 _ px1 _ _ _ <<<"$(ink panned)"
  [ $(( (px0 + px1) / 2 - (fx0 + fx1) / 2 )) -gt 30 ] || fail "a right drag did not move the picture to the right"
  echo "pan: centre from $(( (fx0 + fx1) / 2 )) to $(( (px0 + px1) / 2 ))"

  # Play and pause.
  xdotool mousemove --window "$wid" 5 5; sleep 0.2
  shot still1; sleep 0.4; shot still2
  [ "$(differ still1 still2)" -eq 0 ] || fail "the character moves before play"
  press space
  moving=0
  for i in 1 2 3 4 5; do shot "play$i"; sleep 0.15; done
  for i in 1 2 3 4; do [ "$(differ "play$i" "play$((i + 1))")" -gt 100 ] && moving=$((moving + 1)); done
  [ "$moving" -ge 2 ] || fail "space did not play the motion ($moving of 4 picture pairs differ)"
  press space
  shot paused1; sleep 0.5; shot paused2
  [ "$(differ paused1 paused2)" -eq 0 ] || fail "space did not pause"
  echo "play and pause: $moving of 4 pairs moved while playing, still when paused"

  # Steps: right shows the next frame, left goes back to exactly the same picture. They start
  # from the first frame (choosing a motion shows it): a pause falls anywhere, also between two
  # frames or on a held pose. A loaded machine may draw a step after the picture is taken, so
  # each picture is looked at again for a while.
  press Down; press Up; sleep 0.5; shot first
  press Right
  for _ in $(seq 20); do shot next; [ "$(differ first next)" -gt 0 ] && break; sleep 0.15; done
  [ "$(differ first next)" -gt 0 ] || fail "right arrow did not step"
  press Left
  for _ in $(seq 20); do shot back; [ "$(differ first back)" -eq 0 ] && break; sleep 0.15; done
  [ "$(differ first back)" -eq 0 ] || fail "left arrow did not go back to the same frame"
  echo "steps: forward changes the picture, back restores it"

  # Another motion: up/down go to the next motion, shown from its first frame.
  press Down; press Right; press Right; press Right
  for _ in $(seq 20); do shot other; [ "$(differ next other)" -gt 0 ] && break; sleep 0.15; done
  [ "$(differ next other)" -gt 0 ] || fail "down arrow did not change the motion"
  alive || fail "qvview ended"
  close_and_expect 0
  exit 0
fi

if [ "$case_name" = pick ]; then
  size=300x300
  start "$fixtures/textured-box.mqo" --size 300x300 --camera 0,0
  shot before
  xdotool mousemove --window "$wid" 130 160; sleep 0.3
  wait_title '\| face [0-9]+ of box at \(-?[0-9.]+, -?[0-9.]+, 1\.000\)'
  echo "pick: $(title)"
  sleep 0.3; shot picked
  read -r r g b <<<"$("$probe" colour "$workdir/picked.png" 130 160)"
  [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ] || fail "the picked face is not marked red ($r $g $b)"
  [ "$(differ before picked)" -gt 500 ] || fail "the mark is too small"
  xdotool mousemove --window "$wid" 5 5; sleep 0.3
  wait_title '\| nothing$'
  sleep 0.3; shot after
  [ "$(differ before after)" -eq 0 ] || fail "the mark stays when the pointer leaves the box"
  echo "pick: the face is marked red and unmarked again"
  close_and_expect 0
  exit 0
fi

if [ "$case_name" = unreadable ]; then
  size=300x300
  start "$workdir/no-such-file.mqo" "$fixtures/broken-character/cut-short.qvm" --size 300x300
  grep -q 'no-such-file.mqo: error: could not read as Metasequoia: cannot open the file' "$workdir/out.txt" ||
    fail "no reason printed: $(cat "$workdir/out.txt")"
  [ "$(title)" = "qvview: no-such-file.mqo | nothing" ] || fail "title '$(title)'"
  xwd -id "$wid" -silent | /usr/bin/convert xwd:- "$workdir/window.png"
  # The report panel under the picture holds the error line.
  [ "$("$probe" ink "$workdir/window.png" 0 300 299 330 | cut -d' ' -f1)" -gt 50 ] || fail "no report under the picture"
  echo "unreadable: the window opens with the report"
  close_and_expect 1
  exit 0
fi
if [ "$case_name" = seeds ]; then
  size=300x300
  # Models first: the joint setups and motions after them belong to the last model.
  seeds=$(realpath "$fixtures/../../fuzz")
  files=()
  for seed in "$seeds"/corpus/*/*.mqo "$seeds"/regressions/*/*; do [ -f "$seed" ] && files+=("$seed"); done
  for seed in "$seeds"/corpus/*/*; do
    [ -f "$seed" ] && [[ "$seed" != *.mqo ]] && files+=("$seed")
  done
  start --size 300x300 "${files[@]}"
  shot seeds
  alive || fail "qvview ended"
  echo "seeds: ${#files[@]} files opened, $(grep -c ': error: ' "$workdir/out.txt") could not be read"
  "$closer" "$wid" || fail "could not send the close request"
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  alive && fail "qvview still runs 10 s after its window was closed"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "exit status $status"
  exit 0
fi
if [ "$case_name" = formats ]; then
  size=200x200
  root=$(realpath "$fixtures/..")
  corpus=$(realpath "$fixtures/../../fuzz/corpus")
  #   file | format named in the report | whether it moves | camera (the SMF reader turns
  #   faces round, so that square is seen from behind)
  cases=("$root/stl/two-quads.stl|STL|still" "$corpus/stl/binary-solid-header.stl|STL|still"
         "$root/dxf/two-quads.dxf|DXF|still" "$corpus/vrml/two-shapes.wrl|VRML 2.0|still"
         "$corpus/smf/two-triangles.smf|SMF|still|210,20" "$corpus/hrc/quad.hrc|Softimage HRC|still"
         "$corpus/3dc/two-groups.3dc|3DC|still" "$root/x/two-bones.x|DirectX|moves"
         "$root/bvh/three-joints.bvh|BVH|moves")
  for entry in "${cases[@]}"; do
    IFS='|' read -r file format moves camera <<<"$entry"
    name=$(basename "$file")
    start "$file" --size 200x200 ${camera:+--camera "$camera"}
    grep -Fq "$file: $format: 1 object" "$workdir/out.txt" || grep -Fq "$file: $format: " "$workdir/out.txt" ||
      fail "$name: the report does not name $format: $(cat "$workdir/out.txt")"
    shot "$name"
    read -r count x0 y0 x1 y1 _ _ <<<"$(ink "$name")"
    [ "$count" -gt 200 ] || fail "$name: the model is not drawn ($count pixels)"
    # The pointer on a drawn pixel near the middle of the model names a face there.
    read -r px py <<<"$("$probe" ink "$workdir/$name.png" $(( (x0 + x1) / 2 - 2 )) $(( (y0 + y1) / 2 - 2 )) \
                        $(( (x0 + x1) / 2 + 2 )) $(( (y0 + y1) / 2 + 2 )) | cut -d' ' -f2,3)"
    [ "$px" -ge 0 ] || { px=$x0; py=$y0; }
    xdotool mousemove --window "$wid" "$px" "$py"; sleep 0.3
    wait_title '\| face [0-9]+ of '
    picked=$(title)
    if [ "$moves" = moves ]; then
      xdotool mousemove --window "$wid" 199 199; sleep 0.3
      shot "$name-still"
      press space
      # A short motion wraps within a fraction of a second and can be back at the pose it
      # started from when a picture is taken: one of several pictures must differ.
      moved=0
      for i in 1 2 3 4 5; do
        shot "$name-playing$i"
        [ "$(differ "$name-still" "$name-playing$i")" -gt 20 ] && moved=1
        sleep 0.07
      done
      [ "$moved" -eq 1 ] || fail "$name: space did not play"
      press space
      picked="$picked; plays"
    fi
    close_and_expect 0
    echo "$name: $format, $count pixels, $picked"
  done
  exit 0
fi
fail "unknown case $case_name"
