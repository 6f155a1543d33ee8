#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
#   setup.sh        everything: building, running, the tests, the fuzzers and the window tools
#   setup.sh play   only what building and running the game and its services needs
set -euo pipefail
play=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev nlohmann-json3-dev libglm-dev libbullet-dev fonts-dejavu-core
  libimgui-dev libcurl4-openssl-dev libcpp-httplib-dev libbox2d-dev libhiredis-dev
)
develop=(
  clang libclang-rt-14-dev redis-server
  libgtest-dev libgmock-dev libbenchmark-dev python3
  xvfb xauth openbox xdotool imagemagick
)
packages=("${play[@]}")
[ "${1:-}" = "play" ] || packages+=("${develop[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
