#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build, the sanitizer
# build with every reader's fuzz target (seeds and past findings replayed, then a fixed number
# of runs from a fixed seed: the same commit always gets the same verdict), and a consumer
# built against the installed package. Starts its own X server (Xvfb) when there is no
# display. Open-ended fuzzing is tools/fuzz.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Each stage says when it starts, so a slow run shows where its time went.
stage() { echo "== $1 (at ${SECONDS} s)"; }
"$root/tools/deps.sh"

if [ -z "${DISPLAY:-}" ]; then
  # One server for the whole run; -noreset keeps the pointer where the tests put it.
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

stage "normal build"
# Options given explicitly: tools/play.sh configures the same folder without tests.
cmake -S "$root" -B "$root/build" -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCHMARKS=ON -DQV_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest -j"$jobs" --output-on-failure -LE fuzz)

stage "sanitizer build (clang: address, undefined; the fuzz targets in the same build)"
# One instrumented build serves the sanitizer suite and the fuzz targets. Debug keeps the
# optimisation the fuzz instrumentation asks for (-O1) and assertions on.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-san" -DQV_SANITIZE=ON -DQV_FUZZ=ON \
  -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-san" -j"$jobs"

stage "sanitizer tests"
# Windowed tests (label gui) share the one X server and run one at a time.
(cd "$root/build-san" && ASAN_OPTIONS=detect_leaks=1 ctest -j"$jobs" --output-on-failure -LE fuzz)

stage "fuzz targets: replay and fixed runs"
(cd "$root/build-san" && ctest -j"$jobs" --output-on-failure -L fuzz)

stage "installed package and consumer example"
rm -rf "$root/build/stage" "$root/build/consumer"
cmake --install "$root/build" --prefix "$root/build/stage" >/dev/null
cmake -S "$root/examples/consumer" -B "$root/build/consumer" -DCMAKE_PREFIX_PATH="$root/build/stage" >/dev/null
cmake --build "$root/build/consumer" -j"$jobs"
"$root/build/consumer/consumer"
echo "all test stages passed (${SECONDS} s)"
