#!/usr/bin/env bash
# Memcheck (valgrind) over our code, as a habit before merging; slow, so not part of the
# test command. Builds the normal build (build/), then runs under valgrind:
#   1. the player for a 30-second walk (keys 1, 2, 3, 0, Up, Down through xdotool) on an
#      X server with Mesa's software renderer, ended by closing its window;
#   2. every reader's replay executable (build/tests/fuzz/fuzz_<reader>) on its seeds, its
#      past findings and the real files there are for it.
#   tools/valgrind.sh [--player-only | --readers-only] [--with-work]
# --with-work adds the inputs the fuzz campaign kept (build-fuzz/fuzz-work/<reader>/).
# Errors inside system libraries that are not ours to fix are suppressed by
# tools/valgrind.supp; any other error, or a definite leak, fails the run. "Possibly lost"
# blocks are not counted: Mesa's shader caches keep pointers into their blocks' middles,
# and our code owns its memory through containers and unique_ptr, whose losses are definite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
logs=$build/valgrind
player=1 readers=1 with_work=0
for arg in "$@"; do
  case "$arg" in
    --player-only) readers=0 ;;
    --readers-only) player=0 ;;
    --with-work) with_work=1 ;;
    *) echo "usage: tools/valgrind.sh [--player-only | --readers-only] [--with-work]" >&2; exit 2 ;;
  esac
done

"$root/tools/deps.sh" valgrind
cmake -S "$root" -B "$build" -DQV_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target qvplayer qv_character x_close_window qv_fuzz_targets
rm -rf "$logs" && mkdir -p "$logs"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes --num-callers=30
          --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite
          --suppressions="$root/tools/valgrind.supp" --gen-suppressions=all)
failed=()

# ---- the player ----------------------------------------------------------------------
if [ "$player" -eq 1 ]; then
  echo "== player: 30-second walk under memcheck"
  xvfb_pid=""
  if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  title='QVP Motion Play Sample'
  log=$logs/player.log
  cd "$build/data"
  # Mesa's software renderer: what a machine without a GPU uses.
  LIBGL_ALWAYS_SOFTWARE=1 "${memcheck[@]}" --log-file="$log" "$build/app/qvplayer" &
  pid=$!
  stop() { xdotool keyup 1 2 3 0 Up Down 2>/dev/null || true; kill "$pid" 2>/dev/null || true; }
  # Whatever ends this script ends the player and the X server it started.
  trap 'stop; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
  wid=""
  for _ in $(seq 1200); do   # valgrind starts slowly: up to two minutes
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$wid" ]; then
    stop
    echo "the player showed no window; see $log"
    failed+=(player)
  else
    # Keys 1, 2, 3 and 0 count only while the pointer is over the window.
    xdotool mousemove --window "$wid" 256 256
    sleep 1
    start=$SECONDS
    for key in 1 Up 2 Down 3 0 Up 1 Down; do
      xdotool keydown "$key" sleep 0.5 keyup "$key"
      sleep 2.5
    done
    while [ $((SECONDS - start)) -lt 30 ]; do sleep 1; done
    "$build/tests/app/x_close_window" "$wid" || true
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { stop; echo "the player did not end after its window was closed"; }
    status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
      failed+=(player)
      echo "player: exit status $status; see $log"
    fi
    grep -E "ERROR SUMMARY|definitely lost" "$log" || true
  fi
  cd "$root"
fi

# ---- the readers ---------------------------------------------------------------------
# Real files for a reader, by the extensions it reads (readers without an entry run on
# their seeds and findings only).
real_files() {
  local patterns=()
  case "$1" in
    bmp) patterns=('*.bmp') ;;
    png) patterns=('*.png') ;;
    jpeg) patterns=('*.jpg' '*.jpeg') ;;
    mqo | actor_object) patterns=('*.mqo') ;;
    actor_joint) patterns=('*.qvc') ;;
    actor_motion) patterns=('*.qvm') ;;
    x) patterns=('*.x') ;;
    bvh) patterns=('*.bvh') ;;
    smf) patterns=('*.smf') ;;
    stl) patterns=('*.stl') ;;
    hrc) patterns=('*.hrc') ;;
    3dc) patterns=('*.3dc') ;;
    dxf) patterns=('*.dxf') ;;
    vrml) patterns=('*.wrl' '*.vrml') ;;
  esac
  [ ${#patterns[@]} -gt 0 ] || return 0
  local args=()
  for p in "${patterns[@]}"; do args+=(-iname "$p" -o); done
  unset 'args[${#args[@]}-1]'
  find /usr/share/assimp/models "$root/tests/fixtures" "$build/data" -type f \( "${args[@]}" \) 2>/dev/null | sort
}

if [ "$readers" -eq 1 ]; then
  for exe in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    reader=$(basename "$exe" | sed 's/^fuzz_//')
    inputs=("$root/tests/fuzz/corpus/$reader")
    [ -d "$root/tests/fuzz/regressions/$reader" ] && inputs+=("$root/tests/fuzz/regressions/$reader")
    [ "$with_work" -eq 1 ] && [ -d "$root/build-fuzz/fuzz-work/$reader" ] && inputs+=("$root/build-fuzz/fuzz-work/$reader")
    mapfile -t files < <(real_files "$reader")
    log=$logs/$reader.log
    status=0
    "${memcheck[@]}" --log-file="$log" "$exe" "${inputs[@]}" "${files[@]}" >"$logs/$reader.out" 2>&1 || status=$?
    echo "== $reader: $(cat "$logs/$reader.out" | tail -n1), ${#files[@]} real files; $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log")"
    [ "$status" -eq 0 ] || failed+=("$reader")
  done
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "valgrind found errors in: ${failed[*]} (logs in $logs/)"
  exit 1
fi
echo "valgrind: no errors in our code (logs in $logs/)"
