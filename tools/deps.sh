#!/usr/bin/env bash
# Installs the Debian packages the build, the player and the tests need, when missing;
# packages given as arguments are installed too (tools/valgrind.sh adds valgrind).
set -euo pipefail
packages=(cmake make g++ pkg-config libfltk1.3-dev fluid libpng-dev libjpeg62-turbo-dev zlib1g-dev
          libgl1-mesa-dev libglu1-mesa-dev libx11-dev libgtest-dev libbenchmark-dev
          xvfb xauth xdotool x11-apps x11-utils imagemagick clang-14 libclang-rt-14-dev
          assimp-testmodels "$@")  # assimp-testmodels: other programs' model files, read by the format tests
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
