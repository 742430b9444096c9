#!/usr/bin/env bash
# Installs what is missing, builds the player and runs it on our bundled character.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
cmake -S "$root" -B "$root/build" -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target qvplayer
cd "$root/data"
exec "$root/build/app/qvplayer"
