#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
#   setup.sh        everything: building, running, the tests, the fuzzers and the window tools
#   setup.sh play   only what building and running the game and its services needs
#   setup.sh web    what the browser build needs on top of play: Emscripten, the tools that
#                   build its libraries from Debian's source packages, and Debian's source lists
set -euo pipefail
play=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev nlohmann-json3-dev libglm-dev libbullet-dev fonts-dejavu-core
  libimgui-dev libcurl4-openssl-dev libcpp-httplib-dev libbox2d-dev libhiredis-dev zlib1g-dev libboost-dev
)
develop=(
  clang libclang-rt-14-dev redis-server
  libgtest-dev libgmock-dev libbenchmark-dev python3
  xvfb xauth openbox xdotool imagemagick curl sqlite3
)
web=(emscripten node-acorn dpkg-dev tcl)
browser_test=(chromium chromium-driver python3-selenium python3-pil)
case "${1:-}" in
  play) packages=("${play[@]}") ;;
  web)  packages=("${play[@]}" "${web[@]}") ;;
  *)    packages=("${play[@]}" "${develop[@]}" "${web[@]}" "${browser_test[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# The browser build compiles libraries from Debian's source packages: the source lists of the
# release the machine already uses are enabled beside its package lists.
if [ "${1:-}" != "play" ] && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  for list in /etc/apt/sources.list.d/*.sources; do
    case "$list" in */zorvella-*) continue ;; esac
    [ -f "$list" ] && grep -q '^URIs:.*debian' "$list" && sed 's/^Types: deb$/Types: deb-src/' "$list" && echo
  done | $sudo_cmd tee /etc/apt/sources.list.d/zorvella-debian-src.sources >/dev/null || true
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list |
      $sudo_cmd tee /etc/apt/sources.list.d/zorvella-debian-src.list >/dev/null
  fi
  $sudo_cmd apt-get update -qq
fi
