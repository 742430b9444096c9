#!/usr/bin/env bash
# Installs what is missing, builds the player and runs it on our bundled character.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
cmake -S "$root" -B "$root/build" -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target qvplayer
# The character's files are generated into build/data; the player reads them from there.
mkdir -p "$root/build/data"
cd "$root/build/data"
exec "$root/build/app/qvplayer"
